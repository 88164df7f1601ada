/*
 * Checks how a platform floats, sinks and releases a crowd according to its load. A count of the
 * people on it sets a target height, the platform drifts towards that height over the following
 * frames, and an overload makes it break through to the water and fall. Landing adds the crowd,
 * lets pickups and gates act, and calls back when the load can be carried and no fight is pending.
 * Most tests first run 0.25 seconds, so that the platform's own first count is over before they
 * change the load by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/encounters/Diamond.h"
#include "game/encounters/EnemyGroup.h"
#include "game/encounters/MultipleArea.h"
#include "game/platforms/PlatformsFixture.h"

namespace game::testing {
namespace {

class PlatformTest : public PlatformsFixture {
protected:
    /// maxVolume 10, 5 above the water: one soldier lowers it by c = 0.5.
    Platform* MakeTen(float r = 1.0f, int enemies = 0) {
        // The fifth argument is the number of enemies standing on the platform, and they count
        // towards its load.
        return MakePlatform("Ten", {0, 5, 0}, 10, r, enemies);
    }

    /// Every (current, maximum) the platform's label was given.
    std::vector<std::pair<float, float>>& RecordLabel(Platform& p) {
        // The listener writes into the fixture's own list and the returned reference points to
        // that list. Attach it before running the scene, or the first count is missed.
        p.showText->changeValue.AddListener([this](float cur, float max) { labels.emplace_back(cur, max); });
        return labels;
    }

    static float Y(const Platform& p) { return p.GetTransform().Position().y; }

    std::vector<std::pair<float, float>> labels;
};

TEST_F(PlatformTest, FloatingHeightsFollowTheLoad) {
    Platform* p = MakeTen();
    EXPECT_FLOAT_EQ(p->height, 5.0f);
    EXPECT_FLOAT_EQ(p->countWithHeightScale, 0.5f);
    EXPECT_FLOAT_EQ(p->Radis(), 1.0f);
    RunSeconds(0.25);
    ASSERT_EQ(p->curCount, 0) << "the first count finds nobody";

    struct Case {
        int32_t count;
        float targetAboveWater;
    };
    // The target above the water is (maxVolume - load + 0.2) * c. A load of 4 gives 6.2 * 0.5 =
    // 3.1, a full load of 10 still leaves 0.1, and 11 gives -0.4, which is under water. A negative
    // load is treated as 0.
    const Case cases[] = {{0, 5.1f}, {4, 3.1f}, {10, 0.1f}, {11, -0.4f}, {-3, 5.1f}};
    for (const Case& c : cases) {
        p->UpdateDepth(c.count);
        EXPECT_NEAR(p->targetPos.y - kWaterY, c.targetAboveWater, 1e-4f) << "load " << c.count;
        EXPECT_EQ(p->curCount, std::max(c.count, 0));
        EXPECT_TRUE(p->_isFloat);
    }
}

TEST_F(PlatformTest, MovesAFractionOfTheWayEachFrameAndRests) {
    Platform* p = MakeTen();
    RunSeconds(0.25);
    p->UpdateDepth(10);
    const float before = Y(*p);
    scene.RunFrames(1);
    // One frame covers 1/60 of the way to the target, so the step shrinks as the platform gets
    // closer and the movement alone would never quite end.
    EXPECT_NEAR(Y(*p) - before, (0.1f - before) / 60.0f, 1e-4f);

    // Closing a gap of about 5 to within 0.01 at this rate takes roughly 370 frames, a little over
    // 6 seconds, so 10 seconds leave time for the final snap to the target.
    RunSeconds(10.0);
    EXPECT_FLOAT_EQ(Y(*p), 0.1f) << "placed exactly once within 0.01";
    EXPECT_FALSE(p->_isFloat);
    EXPECT_EQ(p->GetComponent<th::Rigidbody>(), nullptr) << "exactly full still floats";
}

TEST_F(PlatformTest, OneSoldierTooManySinksBelowTheMargin) {
    Platform* p = MakeTen();
    RunSeconds(0.25);
    p->UpdateDepth(11);
    float last = Y(*p);
    for (int frame = 0; frame < 600 && !p->GetComponent<th::Rigidbody>(); ++frame) {
        // Keeps the height from before the frame in which the body appears. Together with the
        // height after that frame it brackets the threshold of 0.1 * c = 0.05.
        last = Y(*p);
        scene.RunFrames(1);
    }
    ASSERT_NE(p->GetComponent<th::Rigidbody>(), nullptr);
    EXPECT_GE(last, 0.05f) << "no body while at least 0.1c above the water";
    EXPECT_LT(Y(*p), 0.05f);
    EXPECT_TRUE(p->_isDistory);
    EXPECT_FALSE(p->_isFloat);
    const th::Rigidbody* body = p->GetComponent<th::Rigidbody>();
    EXPECT_FLOAT_EQ(body->Mass(), 1.0f);
    EXPECT_TRUE(body->UseGravity());
    EXPECT_FALSE(body->IsKinematic());

    // The reference turns false when the platform is destroyed, so it can be tested afterwards
    // where the raw pointer could not be used.
    th::Ref<Platform> ref(p);
    RunSeconds(4.0);
    EXPECT_FALSE(ref) << "destroyed once it has fallen 10 below the water";
}

TEST_F(PlatformTest, DestoryThisSinksAwayAndItsTimersDoNothing) {
    Platform* p = MakeTen();
    // Nothing is asserted about this platform: it is there so that its first count comes due after
    // it has been destroyed.
    Platform* early = MakePlatform("Early", {20, 5, 0}, 10);
    th::Ref<Platform> ref(p);
    // Removed with its level before the first count is due.
    scene.Destroy(&early->GetNode());
    RunSeconds(0.25);

    p->DestoryThis();
    // The target is a fixed 2 below the water, whatever the load, and the platform keeps its x
    // position while it goes down.
    EXPECT_FLOAT_EQ(p->targetPos.y, kWaterY - 2.0f);
    EXPECT_EQ(p->targetPos.x, 0.0f);
    RunSeconds(8.0);
    EXPECT_FALSE(ref);
}

// World labels are drawn over the 3D picture: a platform that gives way (overloaded) or sinks away (not
// chosen) takes its load label and every other text on it along, instead of leaving them on the water.
TEST_F(PlatformTest, ItsLabelsGoWithAPlatformThatSinksOrSinksAway) {
    for (const bool overload : {true, false}) {
        SCOPED_TRACE(overload ? "overloaded" : "sinking away");
        // At a height of 1 the scale c is 0.1, so a load of 11 aims at -0.08, just below the
        // surface, and the platform floats for a while before it gives way.
        Platform* p = MakePlatform(overload ? "Heavy" : "Passed", {0, 1, 0}, 10);
        th::Text* load = p->GetNode().Find("Label")->GetComponentInChildren<th::Text>();
        // The sign is added after the platform was built, so hiding has to reach texts that were
        // not there at that time.
        th::Text* sign = scene.CreateNode("Sign", &p->GetNode())->AddComponent<th::Text>();
        sign->text = "+5";
        RunSeconds(0.25);
        ASSERT_TRUE(load->IsActiveAndEnabled());
        if (overload) {
            p->UpdateDepth(11);
            // An overloaded platform keeps its labels until it really starts to sink, while
            // DestoryThis hides them at once, without a frame in between.
            for (int frame = 0; frame < 600 && !p->IsSinking(); ++frame) {
                EXPECT_TRUE(load->IsActiveAndEnabled()) << "shown while it floats";
                scene.RunFrames(1);
            }
            ASSERT_TRUE(p->IsSinking());
        } else {
            p->DestoryThis();
        }
        EXPECT_FALSE(load->IsActiveAndEnabled());
        EXPECT_FALSE(sign->IsActiveAndEnabled());
        // Removes the platform before the next round, which puts another one at the same position.
        scene.Destroy(&p->GetNode());
        scene.RunFrames(1);
    }
}

TEST_F(PlatformTest, FirstCountAndLabelSeeWhoStandsThere) {
    Platform* p = MakeTen(3.0f, 4);
    // Recording starts before the first count, so the last entry shows what that count reported: 4
    // people out of 10.
    auto& seen = RecordLabel(*p);
    RunSeconds(0.25);
    EXPECT_EQ(p->curCount, 4);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(4.0f, 10.0f));
    EXPECT_NEAR(p->targetPos.y, 3.1f, 1e-4f);
}

TEST_F(PlatformTest, TheCountIsWhoIsHereNotWhereTheBodiesHappenToBe) {
    Platform* p = MakeTen(1.0f, 3);
    Platform* other = MakePlatform("Other", {10, 5, 0}, 10);
    RunSeconds(0.25);
    Player* carrier = MakeCarrier(p->GetTransform().Position() + glm::vec3(0, 0.05f, 0), 6);
    auto* troops = carrier->GetComponent<PeopleTroops>();
    p->Land(troops, {});
    // Three enemies and a crowd of six make 9. Membership decides the count: the enemies belong to
    // the platform, and the crowd belongs to it from Land until Exit.
    ASSERT_EQ(p->ScansPeopleNumber(), 9);

    // Shoved bodies: three soldiers thrown onto the other platform and an enemy 5 m up in the air.
    for (int i = 0; i < 3; ++i) {
        // The moved soldiers stand right on the other platform, so a count by position would give
        // 3 there and too few here.
        troops->peoples[static_cast<size_t>(i)]->GetTransform().SetPosition({10.0f, 5.0f, 0.0f});
    }
    p->_enemyGroup->Peoples()[0]->GetTransform().SetPosition({0.0f, 10.0f, 0.0f});
    scene.RunFrames(3);
    EXPECT_EQ(p->ScansPeopleNumber(), 9) << "all of them stand here by the rules";
    EXPECT_EQ(other->ScansPeopleNumber(), 0) << "nobody stands on a platform the crowd never reached";

    troops->peoples[3]->Kill();
    p->_enemyGroup->Peoples()[1]->Kill();
    // One soldier and one enemy are dead, which leaves 5 + 2 = 7. Exit takes the five soldiers out
    // and leaves the two enemies.
    EXPECT_EQ(p->ScansPeopleNumber(), 7) << "the dead are not counted";
    p->Exit();
    EXPECT_EQ(p->ScansPeopleNumber(), 2) << "once the crowd jumps off, only the enemies left";
}

TEST_F(PlatformTest, LandingReleasesOnlyWhatItCanCarry) {
    struct Case {
        int crowd;
        bool released;
    };
    for (const Case c : {Case{10, true}, Case{11, false}}) {
        // The crowd size also sets the x position, 200 and 220, which keeps the two platforms well
        // apart in the one scene.
        Platform* p = MakePlatform("P" + std::to_string(c.crowd), {c.crowd * 20.0f, 5, 0}, 10, 3.0f);
        RunSeconds(0.25);
        Player* carrier = MakeCarrier(p->GetTransform().Position(), c.crowd);
        auto* troops = carrier->GetComponent<PeopleTroops>();
        int calls = 0;
        p->Land(troops, [&calls] { ++calls; });
        // No enemies are here, so the callback has to come within Land itself, before any frame
        // runs. Ten fit exactly and are released. Eleven are counted and marked as landed but stay
        // on the platform.
        EXPECT_EQ(calls, c.released ? 1 : 0) << c.crowd;
        EXPECT_EQ(p->curCount, c.crowd);
        EXPECT_TRUE(p->_isLand);
    }
}

TEST_F(PlatformTest, DiamondThenGateThenTheLoadDecides) {
    // A gate that doubles 6 to 12 on a platform for 10 without enemies: the crowd is kept and sinks.
    Diamond* diamond = nullptr;
    MultipleArea* gate = nullptr;
    // The callback adds the diamond and the gate as children while the platform is being built, so
    // that the platform can find both. The two asserts below confirm it did.
    Platform* p = MakePlatform("Gate", {0, 5, 0}, 10, 3.0f, 0, [&](th::Node& node) {
        diamond = scene.CreateNode("Diamond", &node)->AddComponent<Diamond>();
        gate = scene.CreateNode("Gate", &node)->AddComponent<MultipleArea>();
        gate->multipleType = MultipleType::Multiply;
        gate->value = 2;
    });
    ASSERT_EQ(p->_diamond.Get(), diamond);
    ASSERT_EQ(p->_multipleArea.Get(), gate);
    bool pickedFirst = false;
    // The listener notes the diamond's state at the moment the gate is used, which is the one way
    // to see the order of two steps inside a single Land call.
    gate->useDo.AddListener([&] { pickedFirst = diamond->IsPick(); });
    RunSeconds(0.25);

    Player* carrier = MakeCarrier(p->GetTransform().Position() + glm::vec3(0, 0.5f, 0), 6);
    auto* troops = carrier->GetComponent<PeopleTroops>();
    int calls = 0;
    p->Land(troops, [&calls] { ++calls; });
    EXPECT_TRUE(pickedFirst) << "the diamond is picked up before the gate changes the crowd";
    EXPECT_EQ(troops->GetBaseCount(), 12);
    // The load is judged after the gate: 6 would fit, but the doubled 12 give a target of (10 - 12
    // + 0.2) * 0.5 = -0.9, so the callback never comes.
    EXPECT_EQ(p->curCount, 12);
    EXPECT_EQ(calls, 0);
    EXPECT_LT(p->targetPos.y, 0.0f);
    RunSeconds(2.0);
    EXPECT_NE(p->GetComponent<th::Rigidbody>(), nullptr);
    EXPECT_EQ(calls, 0);
}

TEST_F(PlatformTest, FightAllowanceHoldsWhileTheSurvivorsFit) {
    // 15 on a platform for 10 with 8 enemies: |15 - 8| = 7 fits, it floats at full load.
    Platform* p = MakeTen(5.0f, 8);
    auto& seen = RecordLabel(*p);
    RunSeconds(0.25);
    ASSERT_EQ(p->curCount, 8);
    Player* carrier = MakeCarrier(p->GetTransform().Position() + glm::vec3(0, 0.5f, 0), 15);
    auto* troops = carrier->GetComponent<PeopleTroops>();
    int calls = 0;
    p->Land(troops, [&calls] { ++calls; });
    EXPECT_EQ(calls, 0) << "not before the fight is won";
    // The height uses a load capped at 10 while the fight is on, although 15 + 8 = 23 people stand
    // here. Without the cap the platform would sink before the enemies could be beaten.
    EXPECT_EQ(p->curCount, 10);
    EXPECT_NEAR(p->targetPos.y, 0.1f, 1e-4f);
    EXPECT_EQ(seen.back(), std::make_pair(23.0f, 10.0f)) << "the label shows the real count";

    RunSeconds(1.1);
    EXPECT_EQ(calls, 1);
    // The fight costs one soldier per enemy, so 15 - 8 = 7 remain. They fit, the crowd is released
    // once, and the platform rises to (10 - 7 + 0.2) * 0.5 = 1.6.
    EXPECT_EQ(p->curCount, 7);
    EXPECT_NEAR(p->targetPos.y, 3.2f * 0.5f, 1e-4f);
    EXPECT_EQ(p->GetComponent<th::Rigidbody>(), nullptr);
}

TEST_F(PlatformTest, FightAllowanceFailsAndTheEnemiesDrop) {
    // 30 on the same platform: |30 - 8| = 22 does not fit, it sinks and throws its enemies in the water.
    PoolMananger* pool = MakePool(2);
    Platform* p = MakeTen(5.0f, 8);
    RunSeconds(0.25);
    Player* carrier = MakeCarrier(p->GetTransform().Position() + glm::vec3(0, 0.5f, 0), 30);
    p->Land(carrier->GetComponent<PeopleTroops>(), {});
    // The survivors would not fit, so the load is not capped: 30 + 8 = 38 gives a target of -13.9
    // and the platform drops quickly.
    EXPECT_EQ(p->curCount, 38);
    EXPECT_LT(p->targetPos.y, 0.0f);

    for (int frame = 0; frame < 120 && !p->GetComponent<th::Rigidbody>(); ++frame) {
        scene.RunFrames(1);
    }
    ASSERT_NE(p->GetComponent<th::Rigidbody>(), nullptr);
    // The splashes are counted two frames after the body appears, which gives the enemies time to
    // leave the platform.
    scene.RunFrames(2);
    EXPECT_EQ(ActiveEffects(*pool, "Splash"), 8) << "every enemy falls into the water";
}

TEST_F(PlatformTest, PoppleOnEveryLoadChangeAndNoneFreeIsFine) {
    PoolMananger* pool = MakePool(1);
    Platform* p = MakeTen();
    RunSeconds(0.25);
    ASSERT_EQ(ActiveEffects(*pool, "Popple"), 1);
    // Looks at the pool's first child and goes by its name, so the test stops at the assert below
    // if another effect comes first.
    th::Node* popple = pool->GetTransform().Children()[0]->GetNode().Name() == "Popple"
                           ? &pool->GetTransform().Children()[0]->GetNode()
                           : nullptr;
    ASSERT_NE(popple, nullptr);
    EXPECT_NEAR(popple->GetTransform().Position().y, kWaterY + 0.02f, 1e-5f);
    // The effect's local forward axis must point straight up, so that the ripple lies flat on the
    // water. It sits 0.02 above the surface.
    const glm::vec3 facing = popple->GetTransform().Rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(facing.y, 1.0f, 1e-5f);

    // The only ripple is still playing: no effect, the rest of the update still happens.
    p->UpdateDepth(10);
    EXPECT_NEAR(p->targetPos.y, 0.1f, 1e-4f);
    EXPECT_TRUE(p->_isFloat);
}

TEST_F(PlatformTest, LoadRefusesNonPositiveCapacityAndMissingNeighbours) {
    struct Case {
        std::string fields;
        std::string problem;
    };
    // Both values that are not positive are refused, as is a reference to a name that does not
    // exist in the level. The expected text is the file name followed by the path to the bad
    // field, down to the index within _platforms.
    const Case cases[] = {
        {R"("maxVolume": 0)", "level.json: /children/0/components/0/maxVolume"},
        {R"("maxVolume": -5)", "level.json: /children/0/components/0/maxVolume"},
        {R"("maxVolume": 10, "_platforms": ["@Nowhere"])",
         "level.json: /children/0/components/0/_platforms/0"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        th::TemplateRef t = library->LoadText("level.json",
                                              R"({"name": "Level", "children": [
                 {"name": "A", "components": [{"type": "Platform", )" +
                                                  c.fields + R"(}]},
                 {"name": "B", "components": [{"type": "Platform"}]}]})",
                                              false, errors);
        EXPECT_FALSE(t) << c.fields;
        ASSERT_FALSE(errors.empty()) << c.fields;
        // Calling rfind with position 0 tests for a prefix, so the wording after the path may
        // change without breaking the test.
        EXPECT_EQ(errors.front().rfind(c.problem, 0), 0u) << errors.front();
    }
    std::vector<std::string> errors;
    // The valid level shows that a platform may refer to one defined after it, and that maxVolume
    // may be left out.
    EXPECT_TRUE(library->LoadText("ok.json",
                                  R"({"name": "Level", "children": [
                 {"name": "A", "components": [{"type": "Platform", "_platforms": ["@B"]}]},
                 {"name": "B", "components": [{"type": "Platform"}]}]})",
                                  false, errors))
        << (errors.empty() ? "" : errors.front());
}

}  // namespace
}  // namespace game::testing
