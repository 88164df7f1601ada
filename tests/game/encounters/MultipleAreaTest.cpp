/*
 * Checks the gates that change the size of a crowd. Result only looks ahead, while
 * GetMultipleResult gives the same number and also marks the gate used, tells its useDo listeners
 * and takes an "upEffect" burst from the pool. The main test calls both in that order for each
 * kind of gate, so any side effect of looking ahead is caught before the real use. The others
 * cover repeated use, a pool that is absent or empty, and reading the gate kind from template
 * text.
 */
#include <cstdint>
#include <limits>

#include "engine/core/MathUtil.h"
#include "game/core/Data.h"
#include "game/encounters/EncounterFixture.h"
#include "game/encounters/MultipleArea.h"

namespace game::testing {
namespace {

class MultipleAreaTest : public EncounterFixture {
protected:
    /// A gate at (1, 2, 3) below a platform of local scale (2, 1, 2).
    MultipleArea* MakeGate(MultipleType type, int32_t value) {
        // The gate hangs under a scaled platform because the burst is expected to take its scale
        // from there.
        th::Node* platform = scene->CreateNode("Platform");
        platform->GetTransform().SetLocalScale({2, 1, 2});
        th::Node* node = scene->CreateNode("Gate", platform);
        node->GetTransform().SetPosition({1, 2, 3});
        auto* gate = node->AddComponent<MultipleArea>();
        gate->multipleType = type;
        gate->value = value;
        return gate;
    }

    /// The one "upEffect" switched on, or null.
    th::Node* ActiveUpEffect(PoolMananger& pool) {
        th::Node* found = nullptr;
        int active = 0;
        // The queue is searched rather than the scene, and it still lists bursts that have been
        // handed out. The lookup throws if the pool has no such entry, so a pool must have been
        // made first.
        const PoolQueue& queue = pool.poolDictionary.at("upEffect");
        for (size_t i = 0; i < queue.Count(); ++i) {
            if (queue.At(i)->ActiveSelf()) {
                found = queue.At(i);
                ++active;
            }
        }
        // More than one active burst fails the test, but the last one found is still returned.
        EXPECT_LE(active, 1);
        return found;
    }
};

struct GateCase {
    const char* name;
    MultipleType type;
    int32_t value;
    int32_t baseNum;
    int32_t result;
};

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST_F(MultipleAreaTest, ComputesTheNewCrowdSizeBurstsAndTellsItsLabel) {
    // Arithmetic wraps at 32 bits first and is then held between 0 and the crowd limit. The
    // largest value plus 1 wraps to the lowest and gives 0; 10 less the lowest value also turns
    // negative. 65536 times 65537 is 2^32 + 65536, which leaves 65536 and so stops at the limit.
    const GateCase cases[] = {
        {"Add 5 to 10", MultipleType::Add, 5, 10, 15},
        {"Add -3 lowers, never below nobody", MultipleType::Add, -3, 2, 0},
        {"Sub 4 from 10", MultipleType::Sub, 4, 10, 6},
        {"Sub the whole crowd", MultipleType::Sub, 10, 10, 0},
        {"Sub more than the crowd", MultipleType::Sub, 12, 10, 0},
        {"Multiply 2 on 10", MultipleType::Multiply, 2, 10, 20},
        {"Multiply 2 on nobody", MultipleType::Multiply, 2, 0, 0},
        {"Multiply by 0", MultipleType::Multiply, 0, 10, 0},
        // Results beyond the crowd limit stop at it, whichever way 32 bits wrap on the way.
        {"Multiply 1000 on 10", MultipleType::Multiply, 1000, 10, Data::CROWD_LIMIT},
        {"Add wraps", MultipleType::Add, 1, kMax, 0},
        {"Sub of a negative wraps", MultipleType::Sub, -1, kMax, 0},
        {"Sub of the lowest value", MultipleType::Sub, kMin, 10, 0},
        {"Multiply wraps", MultipleType::Multiply, 2, 1 << 30, 0},
        {"Multiply wraps to the low bits", MultipleType::Multiply, 65536, 65537, Data::CROWD_LIMIT},
    };
    PoolMananger* pool = MakePool(1);
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The pool has a single burst, so it must be taken back before each case; otherwise the
        // second case would find it already active.
        pool->RecoverAll();
        log.Clear();
        MultipleArea* gate = MakeGate(c.type, c.value);
        int told = 0;
        gate->useDo.AddListener([&] { ++told; });

        // Looking ahead gives the result the gate will give, and applies nothing.
        EXPECT_EQ(gate->Result(c.baseNum), c.result);
        EXPECT_FALSE(gate->IsUsed());
        EXPECT_EQ(told, 0);
        EXPECT_FALSE(log.HasPart("Multiply->"));
        EXPECT_EQ(ActiveUpEffect(*pool), nullptr);

        EXPECT_EQ(gate->GetMultipleResult(c.baseNum), c.result);
        EXPECT_TRUE(gate->IsUsed());
        EXPECT_EQ(told, 1);

        const bool multiply = c.type == MultipleType::Multiply;
        // Only a multiplying gate logs its result. The first check looks for the exact number, the
        // second rules out a line with any other number for Add and Sub.
        EXPECT_EQ(log.Has("Multiply->" + std::to_string(c.result)), multiply);
        EXPECT_EQ(log.HasPart("Multiply->"), multiply);

        th::Node* effect = ActiveUpEffect(*pool);
        ASSERT_NE(effect, nullptr);
        const th::Transform& burst = effect->GetTransform();
        const glm::vec3 forward = burst.Forward();
        // The burst points up for Add and Multiply and down for Sub, whatever the sign of the
        // value: Add -3 still points up.
        const float along = c.type == MultipleType::Sub ? -1.0f : 1.0f;
        EXPECT_NEAR(forward.y, along, 1e-5f);
        EXPECT_NEAR(glm::distance(burst.Position(), glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
        // The template itself has a scale of 5, so this holds only if the gate sets the scale on
        // the burst.
        EXPECT_EQ(burst.LocalScale(), glm::vec3(2, 1, 2)) << "scaled as the gate's platform";
        // Destroying the platform takes the gate below it along, so the next case starts with one
        // gate again.
        scene->Destroy(gate->GetNode().Parent());
        scene->RunFrames(1);
    }
}

TEST_F(MultipleAreaTest, EveryApplicationBurstsAndTellsAgain) {
    // Two bursts are needed, as the first is still out when the gate is applied a second time.
    PoolMananger* pool = MakePool(2);
    MultipleArea* gate = MakeGate(MultipleType::Add, 5);
    int told = 0;
    gate->useDo.AddListener([&] { ++told; });
    EXPECT_EQ(gate->GetMultipleResult(10), 15);
    // Being used does not block a gate: the second call works on the 15 from the first and adds 5
    // again.
    EXPECT_EQ(gate->GetMultipleResult(15), 20);
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(gate->IsUsed());
    int active = 0;
    const PoolQueue& queue = pool->poolDictionary.at("upEffect");
    for (size_t i = 0; i < queue.Count(); ++i) {
        active += queue.At(i)->ActiveSelf() ? 1 : 0;
    }
    EXPECT_EQ(active, 2);
}

TEST_F(MultipleAreaTest, WithoutABurstToHandOutTheGateStillAppliesAndTells) {
    // The run without a pool has to come first, because the pool made in the second run stays in
    // the scene.
    for (bool withPool : {false, true}) {
        SCOPED_TRACE(withPool ? "pool exhausted" : "no pool");
        if (withPool) {
            MakePool(0);
        }
        MultipleArea* gate = MakeGate(MultipleType::Multiply, 3);
        int told = 0;
        gate->useDo.AddListener([&] { ++told; });
        EXPECT_EQ(gate->GetMultipleResult(10), 30);
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(log.Has("Multiply->30"));
    }
}

TEST_F(MultipleAreaTest, GateKindsReadFromDesignerFilesByNameOrNumber) {
    const struct {
        const char* kind;
        MultipleType type;
    } cases[] = {
        {"\"Add\"", MultipleType::Add}, {"\"Sub\"", MultipleType::Sub}, {"2", MultipleType::Multiply}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const th::TemplateRef t = Template("gate.json", std::string(R"({"name": "Gate", "components": [
            {"type": "MultipleArea", "value": -4, "multipleType": )") +
                                                            c.kind + "}]}");
        const MultipleArea* gate = t.Instantiate(*scene)->GetComponent<MultipleArea>();
        EXPECT_EQ(gate->value, -4);
        EXPECT_EQ(gate->multipleType, c.type);
    }
    std::vector<std::string> errors;
    // The library is called directly because Template would fail the test on the very error wanted
    // here. The message must name the field, so that a designer can find the wrong entry.
    EXPECT_FALSE(library->LoadText("bad.json", R"({"name": "Gate", "components": [
        {"type": "MultipleArea", "multipleType": "Divide"}]})",
                                   false, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("multipleType"), std::string::npos) << errors.front();
}

}  // namespace
}  // namespace game::testing
