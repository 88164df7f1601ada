/*
 * Runs the character animation wrapper on a real animator, using both the shipped controller
 * assets and small controllers built from text. The wrapper's calls set animator parameters or,
 * for Jump, enter a state directly; the tests then read the parameters, the playing state and the
 * playback speed. The jump tests depend on the "Jump" state behaviour, which must be registered
 * before a controller naming it is loaded, and on frames of 1/60 s, so that 60 frames make the
 * one-second jump.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimBehaviourRegistry.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "game/core/Data.h"
#include "game/troops/AnimatorContrl.h"
#include "game/troops/Jump.h"

namespace game {
namespace {

// A failed load is recorded here with the first error and null is returned, so a test that
// dereferences the result has to assert it first.
std::shared_ptr<const th::AnimatorController> LoadAsset(const std::string& name) {
    std::vector<std::string> errors;
    auto c = th::AnimatorController::Load(std::string(TIDEHOP_TROOPS_ASSETS_DIR) + "/anim/" + name, errors);
    EXPECT_TRUE(c) << name << ": " << (errors.empty() ? "" : errors.front());
    return c;
}

class AnimatorContrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Controllers refer to this behaviour by its type name, so it is registered before any
        // test loads one.
        Jump::Register();
        scene.MakeActive();
    }

    /// A character node with an animator playing `controller` and the wrapper on the same node.
    AnimatorContrl* MakeCharacter(std::shared_ptr<const th::AnimatorController> controller) {
        th::Node* node = scene.CreateNode("Character");
        animator = node->AddComponent<th::Animator>();
        // Turned on deliberately, so that a test can see the wrapper turn it off when it is added.
        // The animator is added first because the wrapper looks for one on its own node.
        animator->applyRootMotion = true;
        animator->SetController(std::move(controller));
        return node->AddComponent<AnimatorContrl>();
    }

    // The state info carries only a name hash, so the name is found by searching the states of
    // layer 0; the result is empty if none matches.
    std::string Playing() const {
        const th::AnimatorStateInfo info = animator->GetCurrentStateInfo(0);
        for (const auto& s : animator->GetController()->Layers()[0].states) {
            if (s.hash == info.nameHash) {
                return s.name;
            }
        }
        return "";
    }

    th::MemoryLogSink sink;
    th::Scene scene;
    th::Animator* animator = nullptr;
};

TEST_F(AnimatorContrlTest, BothControllersOfferTheParametersTheGameSets) {
    struct Param {
        const char* name;
        th::AnimParameterType type;
    };
    const Param params[] = {
        {"JumpWait", th::AnimParameterType::Bool},    {"Idle", th::AnimParameterType::Trigger},
        {"IsMove", th::AnimParameterType::Bool},      {"IsAttackHand", th::AnimParameterType::Bool},
        {"IsAttackLeg", th::AnimParameterType::Bool}, {"Win", th::AnimParameterType::Trigger},
        {"Die", th::AnimParameterType::Trigger},
    };
    for (const char* file : {"soldier.json", "boss.json"}) {
        auto c = LoadAsset(file);
        ASSERT_TRUE(c);
        for (const Param& p : params) {
            // A missing parameter gives a negative index, which must be ruled out before it is
            // cast to size_t and used to read the type.
            const int index = c->FindParameter(th::Animator::StringToHash(p.name));
            ASSERT_GE(index, 0) << file << " lacks " << p.name;
            EXPECT_EQ(c->Parameters()[static_cast<size_t>(index)].type, p.type) << file << " " << p.name;
        }
    }
    auto soldier = LoadAsset("soldier.json");
    ASSERT_TRUE(soldier);
    const int jump = soldier->Layers()[0].FindState(th::Animator::StringToHash("Jump"));
    ASSERT_GE(jump, 0) << "the soldier's layer 0 needs a state \"Jump\"";
    const auto& behaviours = soldier->Layers()[0].states[static_cast<size_t>(jump)].behaviours;
    ASSERT_EQ(behaviours.size(), 1u);
    EXPECT_EQ(behaviours[0].type->name, "Jump");
}

TEST_F(AnimatorContrlTest, OperationsSetTheirParameters) {
    AnimatorContrl* a = MakeCharacter(LoadAsset("soldier.json"));
    EXPECT_FALSE(animator->applyRootMotion) << "the game alone moves characters";

    a->Attack(false);
    // Walking between the two attacks shows that Move leaves the attack bools alone, while the
    // second attack clears IsMove.
    a->Move(true);
    a->Attack(true);
    EXPECT_TRUE(animator->GetBool("IsAttackHand"));
    EXPECT_TRUE(animator->GetBool("IsAttackLeg")) << "an attack leaves the other attack bool as it was";
    EXPECT_FALSE(animator->GetBool("IsMove")) << "attacking stops walking";
    a->StopAttack();
    EXPECT_FALSE(animator->GetBool("IsAttackHand"));
    EXPECT_FALSE(animator->GetBool("IsAttackLeg"));

    a->Attack(true);
    a->Attack(false);
    // Move has to come after the attacks, which would clear IsMove again. With all four bools set,
    // the loop below proves that Idle clears each of them.
    a->Move(true);
    a->WaittingJump(true);
    EXPECT_TRUE(animator->GetBool("JumpWait"));
    a->Idle();
    // No frame has run since the call, so the trigger is still pending and can be read like a
    // bool.
    EXPECT_TRUE(animator->GetBool("Idle")) << "the Idle trigger is set";
    for (const char* cleared : {"IsMove", "IsAttackHand", "IsAttackLeg", "JumpWait"}) {
        EXPECT_FALSE(animator->GetBool(cleared)) << cleared;
    }

    a->Win();
    EXPECT_TRUE(animator->GetBool("Win"));
    a->Die();
    EXPECT_TRUE(animator->GetBool("Die"));
    EXPECT_FALSE(sink.HasPart("Animator")) << "no parameter access failed";
}

TEST_F(AnimatorContrlTest, JumpStartsAtOnceFromTheBeginning) {
    AnimatorContrl* a = MakeCharacter(LoadAsset("soldier.json"));
    a->Move(true);
    // Half a second lets the change to Move finish, so the jump starts from a settled state.
    scene.RunFrames(30);
    ASSERT_EQ(Playing(), "Move");
    a->Jump();
    EXPECT_EQ(Playing(), "Jump");
    // No frame runs after Jump, so time 0 and the absence of a transition show that the state is
    // entered directly, not blended into.
    EXPECT_DOUBLE_EQ(animator->GetCurrentStateInfo(0).normalizedTime, 0.0);
    EXPECT_FALSE(animator->IsInTransition(0));
}

// One jump state with the given clip length and own speed, leaving for Idle at its end.
std::string JumpController(double length, double speed) {
    // The exit time of 1.0 is a full pass of the clip, so the moment Idle takes over measures how
    // long the jump lasted.
    return R"({"parameters": [], "layers": [{"name": "Base", "defaultState": "Idle", "states": [
        {"name": "Idle", "length": 1, "loop": true},
        {"name": "Jump", "length": )" +
           std::to_string(length) + R"(, "speed": )" + std::to_string(speed) +
           R"(, "behaviours": [{"type": "Jump"}],
         "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1.0}]}]}]})";
}

TEST_F(AnimatorContrlTest, JumpLastsExactlyTheJumpDurationWhateverTheClip) {
    ASSERT_FLOAT_EQ(Data::JumpDuration, 1.0f);
    struct Case {
        double length;
        double stateSpeed;
        double expectedSpeed;
    };
    // The animator speed is the clip length divided by the state's own speed and the jump
    // duration. For length 1.5 and state speed 3 that is 1.5 / 3 / 1 = 0.5, so the clip advances
    // 1.5 s in one second of game time.
    const Case cases[] = {{0.5, 1.0, 0.5}, {0.8, 1.0, 0.8}, {2.0, 1.0, 2.0}, {1.5, 3.0, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length) + " speed " + std::to_string(c.stateSpeed));
        std::vector<std::string> errors;
        auto controller =
            th::AnimatorController::FromText(JumpController(c.length, c.stateSpeed), "jump.json", errors);
        ASSERT_TRUE(controller) << (errors.empty() ? "" : errors.front());
        // Each case gets a new character and points the animator member at it, so earlier
        // characters left in the scene do not affect the readings.
        AnimatorContrl* a = MakeCharacter(controller);
        a->Jump();
        EXPECT_DOUBLE_EQ(animator->speed, c.expectedSpeed);
        scene.RunFrames(59);
        EXPECT_EQ(Playing(), "Jump") << "still jumping 1/60 s before the end";
        EXPECT_DOUBLE_EQ(animator->speed, c.expectedSpeed);
        scene.RunFrames(1);
        EXPECT_EQ(Playing(), "Idle") << "the jump ends after exactly one second";
        // The speed belongs to the whole animator, so it must return to 1 or the states after the
        // jump would play at the jump's pace.
        EXPECT_DOUBLE_EQ(animator->speed, 1.0);
    }
}

TEST_F(AnimatorContrlTest, TheSoldiersJumpAlsoFitsTheJumpDuration) {
    AnimatorContrl* a = MakeCharacter(LoadAsset("soldier.json"));
    a->Jump();
    EXPECT_DOUBLE_EQ(animator->speed, 0.5) << "the built-in hop is 0.5 s long";
    scene.RunFrames(59);
    EXPECT_EQ(Playing(), "Jump");
    scene.RunFrames(1);
    // Only leaving Jump is checked, since which state follows is up to the asset.
    EXPECT_NE(Playing(), "Jump");
    EXPECT_DOUBLE_EQ(animator->speed, 1.0);
}

TEST_F(AnimatorContrlTest, WithoutAnAnimatorEveryOperationIsALoggedNoOp) {
    th::Node* node = scene.CreateNode("Broken");
    AnimatorContrl* a = node->AddComponent<AnimatorContrl>();
    a->Move(true);
    a->Attack(true);
    a->Jump();
    a->Idle();
    a->Die();
    scene.RunFrames(2);
    // Five calls and two frames give a single log entry, so a misbuilt node does not flood the
    // log.
    EXPECT_EQ(sink.Count("AnimatorContrl 'Broken': no Animator on its node"), 1) << "reported once, by name";
}

}  // namespace
}  // namespace game
