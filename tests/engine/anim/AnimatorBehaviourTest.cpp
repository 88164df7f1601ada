/*
 * Drives animators whose states carry behaviours and checks when the enter, update and exit hooks
 * run, with which state time, and what a hook may change from inside. The small behaviours below
 * are registered by name, created when a controller's JSON names them, and filled from its fields
 * through Describe. They report back through the animator's speed and parameters or through one
 * shared log. Scene frames are 1/60 s and most states last one second, so times can be read as
 * frame counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimBehaviourRegistry.h"
#include "engine/anim/AnimTestKit.h"
#include "engine/core/Schema.h"

namespace th {
namespace {

using test::AnimatorRig;

/// Fits its state into `duration` seconds by the animator's overall speed, as the game's jump does.
class JumpSpeed : public StateMachineBehaviour {
public:
    double duration = 1.0;
    static void Describe(Schema<JumpSpeed>& s) { s.Field("duration", &JumpSpeed::duration).Positive(); }
    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int) override {
        // A 1.3 s state that must take 1 s runs at speed 1.3, a 0.5 s one at 0.5. The duration is
        // a divisor, hence Positive() in the schema.
        animator.speed = state.length / duration;
    }
    // Speed belongs to the whole animator, so without this reset the next state would also run at
    // the jump's pace. It goes back to 1.0, not to whatever value was set before.
    void OnStateExit(Animator& animator, const AnimatorStateInfo&, int) override { animator.speed = 1.0; }
};

// One log for every HookRecorder, so its order shows how the hooks of different states interleave.
// The tag tells the entries apart.
std::vector<std::string> g_hooks;

/// Records "tag.Hook@normalizedTime".
class HookRecorder : public StateMachineBehaviour {
public:
    std::string tag;
    static void Describe(Schema<HookRecorder>& s) { s.Field("tag", &HookRecorder::tag); }
    void OnStateEnter(Animator&, const AnimatorStateInfo& s, int) override { Record("Enter", s); }
    void OnStateUpdate(Animator&, const AnimatorStateInfo& s, int) override { Record("Update", s); }
    void OnStateExit(Animator&, const AnimatorStateInfo& s, int) override { Record("Exit", s); }

private:
    void Record(const char* hook, const AnimatorStateInfo& s) {
        // For a one-second state the number is the frame count: 0.5 becomes 30. Adding 0.5 rounds
        // to the nearest frame, so a sum just below 3 is not cut to 2.
        g_hooks.push_back(tag + "." + hook + "@" +
                          std::to_string(static_cast<int>(s.normalizedTime * 60.0 + 0.5)));
    }
};

/// Asks for another state as soon as its own begins.
class PlayOnEnter : public StateMachineBehaviour {
public:
    std::string state;
    static void Describe(Schema<PlayOnEnter>& s) { s.Field("state", &PlayOnEnter::state); }
    void OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) override { animator.Play(state); }
};

/// Counts the entries of its state in itself and publishes the count.
class EnterCounter : public StateMachineBehaviour {
public:
    void OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) override {
        animator.SetInteger("Entered", ++entered_);
    }

private:
    // Kept in the behaviour, not read back from the animator, so that sharing an instance between
    // animators would show in the count.
    int entered_ = 0;
};

class AnimatorBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The types must be known before a test loads a controller that names them.
        AnimBehaviourRegistry::Register<EnterCounter>("EnterCounter");
        AnimBehaviourRegistry::Register<JumpSpeed>("JumpSpeed");
        AnimBehaviourRegistry::Register<HookRecorder>("HookRecorder");
        AnimBehaviourRegistry::Register<PlayOnEnter>("PlayOnEnter");
        g_hooks.clear();
    }
};

/// Wait -> Jump on the trigger; the jump fits itself into 1 s and, `withLanding`, goes on to Land at its end.
std::string JumpController(double length, bool withLanding) {
    // Starts with a comma because it is appended inside the Jump state's object, straight after
    // its behaviours.
    const std::string landing =
        withLanding ? R"(, "transitions": [{"to": "Land", "hasExitTime": true, "exitTime": 1.0}])" : "";
    return R"({"parameters": [{"name": "Jump", "type": "trigger"}], "layers": [{"name": "Base",
      "defaultState": "Wait", "states": [
        {"name": "Wait", "clip": "crouch", "loop": true,
         "transitions": [{"to": "Jump", "conditions": [{"param": "Jump"}]}]},
        {"name": "Jump", "clip": "hop", "length": )" +
           std::to_string(length) + R"(,
         "behaviours": [{"type": "JumpSpeed", "duration": 1.0}])" +
           landing + R"(},
        {"name": "Land", "clip": "idle", "loop": true}]}]})";
}

class JumpLasts : public AnimatorBehaviourTest, public ::testing::WithParamInterface<double> {};

TEST_P(JumpLasts, ExactlyOneSecondWhateverItsLength) {
    {
        AnimatorRig rig(JumpController(GetParam(), false));
        Animator& a = *rig.animator;
        a.Play("Jump");
        // Play from outside an update enters the state at once, so the hook has set the speed
        // before any frame runs.
        EXPECT_DOUBLE_EQ(a.speed, GetParam() / 1.0);
        rig.scene.RunFrames(59);
        EXPECT_LT(a.GetCurrentStateInfo().normalizedTime, 1.0);
        rig.scene.RunFrames(1);
        // Compared exactly: with length 0.7 each frame adds 0.7/60 s, and sixty of them must come
        // out at 1.0, the exit time used below.
        EXPECT_EQ(a.GetCurrentStateInfo().normalizedTime, 1.0);
    }
    // Entered by a transition; the exit-time transition leaves it on the 60th frame and the speed returns.
    AnimatorRig rig(JumpController(GetParam(), true));
    Animator& a = *rig.animator;
    a.SetTrigger("Jump");
    // This frame takes the trigger and enters Jump at time 0; the sixty frames of the jump itself
    // start with the next one.
    rig.scene.RunFrames(1);
    ASSERT_TRUE(a.GetCurrentStateInfo().IsName("Jump"));
    rig.scene.RunFrames(59);
    EXPECT_TRUE(a.GetCurrentStateInfo().IsName("Jump"));
    rig.scene.RunFrames(1);
    EXPECT_TRUE(a.GetCurrentStateInfo().IsName("Land"));
    EXPECT_DOUBLE_EQ(a.speed, 1.0);
}

// Lengths on both sides of one second, so the jump is slowed down as well as sped up.
INSTANTIATE_TEST_SUITE_P(Lengths, JumpLasts, ::testing::Values(0.5, 0.7, 1.3));

constexpr const char* kRecorded = R"({
  "parameters": [{"name": "Go", "type": "trigger"}],
  "layers": [{"name": "Base", "defaultState": "A", "states": [
    {"name": "A", "length": 1.0, "loop": true, "behaviours": [{"type": "HookRecorder", "tag": "A"}],
     "transitions": [{"to": "B", "conditions": [{"param": "Go"}], "duration": 0.03}]},
    {"name": "B", "length": 1.0, "behaviours": [{"type": "HookRecorder", "tag": "B"}],
     "transitions": [{"to": "A", "conditions": [{"param": "Go"}]}]},
    {"name": "Bounce", "length": 1.0, "behaviours": [{"type": "PlayOnEnter", "state": "B"},
                                                     {"type": "HookRecorder", "tag": "Bounce"}]}
  ]}]
})";

TEST_F(AnimatorBehaviourTest, HooksRunInOrderWithTheirStatesTime) {
    using Hooks = std::vector<std::string>;
    AnimatorRig rig(kRecorded);
    EXPECT_EQ(g_hooks, Hooks({"A.Enter@0"}));

    g_hooks.clear();
    rig.scene.RunFrames(1);
    rig.animator->SetTrigger("Go");
    rig.scene.RunFrames(3);  // a blend of 0.03 s: it ends in the second update after it began
    // The frame that starts the blend enters B without updating it. While blending, A still
    // updates, and before B. The blend has run 1/60 s after the next frame and 2/60 s, past 0.03,
    // after the one that follows, and only then does A exit.
    EXPECT_EQ(g_hooks, Hooks({"A.Update@1", "A.Update@2", "B.Enter@0", "A.Update@3", "B.Update@1",
                              "A.Update@4", "B.Update@2", "A.Exit@4"}));

    g_hooks.clear();
    rig.animator->SetTrigger("Go");
    rig.scene.RunFrames(1);
    // This transition has no duration, so B exits before A enters, all within one update.
    EXPECT_EQ(g_hooks, Hooks({"B.Update@3", "B.Exit@3", "A.Enter@0"}));

    g_hooks.clear();
    rig.animator->Play("A", 0, 0.5);
    // Playing the current state restarts it with a full exit and enter; starting at 0.5 is logged
    // as 30.
    EXPECT_EQ(g_hooks, Hooks({"A.Exit@0", "A.Enter@30"}));
}

TEST_F(AnimatorBehaviourTest, PlayFromAHookWaitsForTheNextUpdate) {
    AnimatorRig rig(kRecorded);
    rig.animator->Play("Bounce");
    EXPECT_TRUE(rig.animator->GetCurrentStateInfo().IsName("Bounce"));
    g_hooks.clear();
    rig.scene.RunFrames(1);
    EXPECT_TRUE(rig.animator->GetCurrentStateInfo().IsName("B"));
    // The waiting request is carried out before time advances: Bounce gets no update, and B
    // already gets its first one in the same frame, unlike a state entered by a transition.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"Bounce.Exit@0", "B.Enter@0", "B.Update@1"}));
}

TEST_F(AnimatorBehaviourTest, EachAnimatorHasItsOwnInstances) {
    constexpr const char* kCounted = R"({"parameters": [{"name": "Entered", "type": "int"}],
      "layers": [{"name": "Base", "defaultState": "A", "states": [
        {"name": "A", "length": 1.0, "behaviours": [{"type": "EnterCounter"}]}]}]})";
    AnimatorRig first(kCounted);
    AnimatorRig second(kCounted);
    first.animator->Play("A");
    first.animator->Play("A");
    // Building the rig enters A once and the two Play calls add two. With one shared counter, the
    // second rig would have read 2 and the first ended at 4.
    EXPECT_EQ(first.animator->GetInteger("Entered"), 3);
    EXPECT_EQ(second.animator->GetInteger("Entered"), 1);
}

}  // namespace
}  // namespace th
