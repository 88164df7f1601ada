/*
 * Checks when transitions fire, in what order they are tried and what they consume. Most tests are
 * tables: a script of actions and frame counts, or an exit time with the exact frame expected, is
 * played on a fresh AnimatorRig. Parameters are set between frames and looked at in the next
 * update. A transition without a duration switches at once, while one with a duration keeps the
 * source state current until the blend is over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/AnimTestKit.h"

namespace th {
namespace {

using test::AnimatorRig;

// None of these transitions has a duration, so a state changes within the update that fires it.
// Hits must be at least 3 to pass "greater": 2. Speed has no default and starts low enough to pass
// "less": 0.5, so a case that needs Run to hold must raise it. Punch may restart itself through
// Any State and Fall may not, which is what separates the trigger case from the restart case.
constexpr const char* kSoldier = R"({
  "parameters": [
    {"name": "Moving", "type": "bool"},
    {"name": "Crouching", "type": "bool"},
    {"name": "Attack", "type": "trigger"},
    {"name": "Jump", "type": "trigger"},
    {"name": "Speed", "type": "float"},
    {"name": "Hits", "type": "int"}
  ],
  "layers": [{
    "name": "Base", "defaultState": "Idle",
    "anyStateTransitions": [
      {"to": "Punch", "conditions": [{"param": "Attack"}], "canTransitionToSelf": true},
      {"to": "Fall", "conditions": [{"param": "Hits", "greater": 2}]}
    ],
    "states": [
      {"name": "Idle", "clip": "idle", "loop": true, "transitions": [
        {"to": "Run", "conditions": [{"param": "Moving"}]},
        {"to": "Crouch", "conditions": [{"param": "Crouching"}]}
      ]},
      {"name": "Run", "clip": "run", "loop": true, "transitions": [
        {"to": "Idle", "conditions": [{"param": "Moving", "is": false}, {"param": "Speed", "less": 0.5}]}
      ]},
      {"name": "Crouch", "clip": "crouch", "transitions": [{"to": "Hop", "conditions": [{"param": "Jump"}]}]},
      {"name": "Hop", "clip": "hop", "length": 0.5, "transitions": [{"to": "Idle", "hasExitTime": true}]},
      {"name": "Punch", "clip": "punch", "length": 0.5, "transitions": [{"to": "Idle", "hasExitTime": true}]},
      {"name": "Fall", "clip": "fall", "length": 0.8}
    ]
  }]
})";

/// Act on the animator, run some frames, then expect a state (and, when given, its normalized time).
struct Step {
    std::function<void(Animator&)> act;
    int frames;
    // Expected once all the frames of the step have run, so states passed through on the way are
    // not checked.
    const char* state;
    // Normalized time, which cannot be negative, so the default of -1 means that the time is not
    // checked.
    double time = -1.0;
};

struct TransitionCase {
    const char* name;
    // Run in order on one rig, so parameters and pending triggers carry over from step to step.
    std::vector<Step> steps;
    friend void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name; }
};

// For steps that just let time pass.
void Nothing(Animator&) {}

class AnimatorTransitions : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(AnimatorTransitions, FollowTheScript) {
    AnimatorRig rig(kSoldier);
    ASSERT_EQ(rig.State(), "Idle");
    // Counts frames over the whole script, so that a failure message tells which step went wrong.
    int frame = 0;
    for (const Step& step : GetParam().steps) {
        step.act(*rig.animator);
        rig.scene.RunFrames(step.frames);
        frame += step.frames;
        EXPECT_EQ(rig.State(), step.state) << "after frame " << frame;
        if (step.time >= 0.0) {
            EXPECT_NEAR(rig.Time(), step.time, 1e-9) << "after frame " << frame;
        }
    }
}

// Punch lasts 0.5 s, so 10 frames are 10/30 of it and it returns to Idle after 30, which shows
// that an exit time left out means the end of the state. In the waiting case, Jump stays set
// through five frames of Idle, whose transitions do not test it; then Crouch and Hop take one
// update each, even though Jump is already set when Crouch is entered.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorTransitions,
    ::testing::Values(
        TransitionCase{"BoolSwitchesAndHolds",
                       {{[](Animator& a) { a.SetBool("Moving", true); }, 1, "Run", 0.0},
                        {Nothing, 120, "Run"},
                        {[](Animator& a) { a.SetBool("Moving", false); }, 1, "Idle", 0.0}}},
        TransitionCase{"EveryConditionMustHold",
                       {{[](Animator& a) {
                             a.SetBool("Moving", true);
                             // At 1.0 the "less": 0.5 condition fails, so clearing Moving alone
                             // must not leave Run.
                             a.SetFloat("Speed", 1.0f);
                         },
                         1, "Run"},
                        {[](Animator& a) { a.SetBool("Moving", false); }, 5, "Run"},
                        {[](Animator& a) { a.SetFloat("Speed", 0.0f); }, 1, "Idle"}}},
        // The Any State transition may restart Punch, so only consumption keeps it from doing so.
        TransitionCase{"TriggerFiresOnceAndIsConsumed",
                       {{[](Animator& a) { a.SetTrigger("Attack"); }, 1, "Punch", 0.0},
                        {Nothing, 10, "Punch", 10.0 / 30.0},
                        {Nothing, 20, "Idle", 0.0}}},
        TransitionCase{"TriggerWaitsForATransitionThatTestsIt",
                       {{[](Animator& a) { a.SetTrigger("Jump"); }, 5, "Idle"},
                        {[](Animator& a) { a.SetBool("Crouching", true); }, 1, "Crouch"},
                        {Nothing, 1, "Hop", 0.0}}},
        TransitionCase{"ResetTriggerWithdrawsIt",
                       {{[](Animator& a) {
                             a.SetTrigger("Attack");
                             // Both calls come before the next update, which therefore finds the
                             // trigger unset and stays in Idle.
                             a.ResetTrigger("Attack");
                         },
                         1, "Idle"}}},
        TransitionCase{"AnyStateIsCheckedBeforeTheStatesOwn",
                       {{[](Animator& a) {
                             a.SetBool("Moving", true);
                             // Now both Idle's own transition to Run and the Any State transition
                             // to Punch could fire; the latter must win.
                             a.SetTrigger("Attack");
                         },
                         1, "Punch"}}},
        TransitionCase{"AnyStateDoesNotRestartItsDestinationUnlessAllowed",
                       {{[](Animator& a) { a.SetInteger("Hits", 3); }, 1, "Fall", 0.0},
                        {Nothing, 30, "Fall", 30.0 / 60.0 / 0.8}}},
        // A state that has checked its transitions and found nothing for a long while still hears every
        // later change, and only a real one: a value set and set back is no change.
        TransitionCase{"AQuietStateHearsEveryLaterChange",
                       {{Nothing, 60, "Idle"},
                        {[](Animator& a) {
                             a.SetBool("Moving", true);
                             // The value is back to false before an update runs, so no transition
                             // may see the brief true.
                             a.SetBool("Moving", false);
                         },
                         30, "Idle"},
                        {[](Animator& a) { a.SetInteger("Hits", 1); }, 30, "Idle"},
                        {[](Animator& a) { a.SetInteger("Hits", 3); }, 1, "Fall", 0.0}}},
        TransitionCase{"AQuietBlendlessRunHearsItsLastCondition",
                       {{[](Animator& a) {
                             a.SetBool("Moving", true);
                             // Blocks the way out of Run, so clearing Moving has no effect for 60
                             // frames. Lowering Speed to 0.25 is then the last missing condition
                             // and must be noticed in the very next update.
                             a.SetFloat("Speed", 1.0f);
                         },
                         1, "Run"},
                        {[](Animator& a) { a.SetBool("Moving", false); }, 60, "Run"},
                        {[](Animator& a) { a.SetFloat("Speed", 0.25f); }, 1, "Idle", 0.0}}},
        TransitionCase{"AStateReturnedToHearsTheTriggerAgain",
                       {{[](Animator& a) { a.SetTrigger("Attack"); }, 1, "Punch"},
                        {Nothing, 30, "Idle"},
                        {Nothing, 60, "Idle"},
                        {[](Animator& a) { a.SetTrigger("Attack"); }, 1, "Punch", 0.0},
                        {[](Animator& a) { a.Play("Idle"); }, 60, "Idle"},
                        {[](Animator& a) { a.SetBool("Crouching", true); }, 1, "Crouch"}}},
        TransitionCase{"ByHashAsByName",
                       {{[](Animator& a) {
                             // Hashed once and reused by later calls, which saves hashing the name
                             // each time.
                             static const int kMoving = Animator::StringToHash("Moving");
                             a.SetBool(kMoving, true);
                         },
                         1, "Run"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimatorTransitionTest, TriggerReadsAsSetUntilConsumed) {
    AnimatorRig rig(kSoldier);
    rig.animator->SetTrigger("Jump");
    // Idle has no transition that tests Jump, so three updates leave it set.
    rig.scene.RunFrames(3);
    EXPECT_TRUE(rig.animator->GetBool("Jump"));
    rig.animator->SetBool("Crouching", true);
    // One frame goes to Crouch and the next to Hop. That second transition tests Jump, which
    // clears it.
    rig.scene.RunFrames(2);
    EXPECT_EQ(rig.State(), "Hop");
    EXPECT_FALSE(rig.animator->GetBool("Jump"));
}

struct ExitTimeCase {
    const char* name;
    bool loop;
    // In lengths of the state, not seconds; a value above 1 counts further cycles of a looping
    // state.
    double exitTime;
    int conditionFromFrame;  ///< -1: no condition
    int expectedFrame;       ///< the frame in whose update the transition fires
    friend void PrintTo(const ExitTimeCase& c, std::ostream* os) { *os << c.name; }
};

class AnimatorExitTime : public ::testing::TestWithParam<ExitTimeCase> {};

TEST_P(AnimatorExitTime, FiresInTheRightFrame) {
    const ExitTimeCase& c = GetParam();
    // Starts with a comma because it is inserted right after the exitTime value.
    const std::string conditions = c.conditionFromFrame < 0 ? "" : R"(, "conditions": [{"param": "Go"}])";
    // Length 1.0 makes one cycle 60 frames, so an exit time of 0.25 falls on frame 15.
    // std::to_string writes six decimals, which is exact for the values in the table.
    const std::string json = R"({"parameters": [{"name": "Go", "type": "bool"}], "layers": [{"name": "Base",
        "defaultState": "A", "states": [
          {"name": "A", "length": 1.0, "loop": )" +
                             std::string(c.loop ? "true" : "false") + R"(, "transitions": [
            {"to": "B", "hasExitTime": true, "exitTime": )" +
                             std::to_string(c.exitTime) + conditions + R"(}]},
          {"name": "B", "length": 1.0}]}]})";
    AnimatorRig rig(json);
    int firedAt = -1;
    // Counting from 1 makes the number equal to the updates done so far. The limit of 200 lies
    // above the latest expected frame, 120, and keeps a transition that does not fire from looping
    // forever.
    for (int frame = 1; frame <= 200 && firedAt < 0; ++frame) {
        // Set before the update, so the condition already holds within this frame. The value -1
        // matches no frame, so Go stays false in such a case.
        if (frame == c.conditionFromFrame) {
            rig.animator->SetBool("Go", true);
        }
        rig.scene.RunFrames(1);
        if (rig.State() == "B") {
            firedAt = frame;
        }
    }
    // Still -1 if B was not reached, which then differs from the expected frame.
    EXPECT_EQ(firedAt, c.expectedFrame);
}

// The last two cases differ in looping. Both pass 0.5 at frame 30, before Go is set in frame 40.
// Without looping the exit time stays behind it, so the transition fires at once in frame 40. With
// looping the chance is gone until the next cycle reaches 0.5, at 1.5 lengths, which is frame 90.
INSTANTIATE_TEST_SUITE_P(Cases, AnimatorExitTime,
                         ::testing::Values(ExitTimeCase{"HalfWay", false, 0.5, -1, 30},
                                           ExitTimeCase{"AtTheEnd", false, 1.0, -1, 60},
                                           ExitTimeCase{"LoopQuarter", true, 0.25, -1, 15},
                                           ExitTimeCase{"LoopSecondCycle", true, 2.0, -1, 120},
                                           ExitTimeCase{"NonLoopWaitsAtItsEndForTheCondition", false, 0.5, 40,
                                                        40},
                                           ExitTimeCase{"LoopWaitsForTheNextCycle", true, 0.5, 40, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

// A has two transitions on Go, and the blend to B must be taken because it is listed first. B
// returns to A with the same 0.25, but counted in lengths of B (2 s) instead of seconds. The Any
// State route to C has no duration.
constexpr const char* kBlend = R"({
  "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Hit", "type": "trigger"}],
  "layers": [{"name": "Base", "defaultState": "A",
    "anyStateTransitions": [{"to": "C", "conditions": [{"param": "Hit"}]}],
    "states": [
      {"name": "A", "length": 1.0, "loop": true, "transitions": [
        {"to": "B", "conditions": [{"param": "Go"}], "duration": 0.25},
        {"to": "C", "conditions": [{"param": "Go"}]}
      ]},
      {"name": "B", "length": 2.0, "transitions": [
        {"to": "A", "conditions": [{"param": "Go"}], "duration": 0.25, "fixedDuration": false}
      ]},
      {"name": "C", "length": 1.0}
    ]}]
})";

TEST(AnimatorTransitionTest, BlendKeepsTheSourceCurrentForItsDuration) {
    AnimatorRig rig(kBlend);
    Animator& a = *rig.animator;
    a.SetTrigger("Go");
    // This update starts the blend; its 0.25 s, or 15 frames, are counted from here.
    rig.scene.RunFrames(1);
    EXPECT_TRUE(a.IsInTransition());
    EXPECT_EQ(rig.State(), "A");
    EXPECT_TRUE(a.GetNextStateInfo().IsName("B"));
    // 14 frames are about 0.233 s, just short of the end.
    rig.scene.RunFrames(14);
    EXPECT_TRUE(a.IsInTransition());
    rig.scene.RunFrames(1);  // 0.25 s after the blend began
    EXPECT_FALSE(a.IsInTransition());
    EXPECT_EQ(rig.State(), "B");
    // B has been running since the blend began, not since it ended: 15 frames are 0.25 s, which is
    // 0.125 of its 2 s.
    EXPECT_NEAR(rig.Time(), 15.0 / 60.0 / 2.0, 1e-9);
    // After the blend there is no next state, so the info must no longer answer to B.
    EXPECT_FALSE(a.GetNextStateInfo().IsName("B"));

    // A normalized duration counts lengths of the source: 0.25 x 2 s.
    a.SetTrigger("Go");
    // One frame to start and 29 of blending, one short of the 30 that make up 0.5 s. Read as
    // seconds, the 0.25 would have ended the blend long before.
    rig.scene.RunFrames(30);
    EXPECT_TRUE(a.IsInTransition());
    rig.scene.RunFrames(1);
    EXPECT_FALSE(a.IsInTransition());
    EXPECT_EQ(rig.State(), "A");
}

TEST(AnimatorTransitionTest, AnyStateInterruptsABlendByCompletingIt) {
    AnimatorRig rig(kBlend);
    rig.animator->SetTrigger("Go");
    // Starts the blend and runs 4 of its 15 frames, so Hit arrives in the middle.
    rig.scene.RunFrames(5);
    ASSERT_TRUE(rig.animator->IsInTransition());
    rig.animator->SetTrigger("Hit");
    rig.scene.RunFrames(1);
    // Having no duration, the move to C leaves no blend of its own, and the unfinished one to B
    // must be gone after the same update.
    EXPECT_FALSE(rig.animator->IsInTransition());
    EXPECT_EQ(rig.State(), "C");
}

}  // namespace
}  // namespace th
