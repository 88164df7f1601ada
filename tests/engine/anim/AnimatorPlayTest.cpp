/*
 * Drives animators frame by frame and checks playback: Play, the pose, the ways to freeze time,
 * the product of the speeds and the answers to wrong calls. AnimatorRig bundles a scene with one
 * animator and reads back a layer's state name and normalized time. The expected numbers rest on a
 * frame of 1/60 s. Play shows its effect at once, whereas a trigger waits for the next update to
 * start a transition.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/anim/AnimTestKit.h"
#include "engine/anim/AnimationClipRegistry.h"
#include "engine/platform/Log.h"

namespace th {
namespace {

using test::AnimatorRig;

// Go starts a blend of 0.5 s, or 30 frames, which is long enough to be observed half way. SlowHop
// uses the 0.5 s hop clip with a length of 1.0, so the clip is stretched. The state names differ
// between the layers, which lets a test tell whether a lookup was limited to one layer.
constexpr const char* kTwoLayers = R"({
  "parameters": [{"name": "Moving", "type": "bool"}, {"name": "Go", "type": "trigger"}],
  "layers": [
    {"name": "Body", "defaultState": "Idle", "states": [
      {"name": "Idle", "clip": "idle", "loop": true,
       "transitions": [{"to": "Run", "conditions": [{"param": "Go"}], "duration": 0.5}]},
      {"name": "Run", "clip": "run", "loop": true},
      {"name": "Hop", "clip": "hop"},
      {"name": "SlowHop", "clip": "hop", "length": 1.0}
    ]},
    {"name": "Face", "defaultState": "Calm", "states": [
      {"name": "Calm", "length": 1.0, "loop": true},
      {"name": "Shout", "length": 1.0}
    ]}
  ]
})";

TEST(AnimatorPlayTest, RestartsAtOnceEvenTheStatePlaying) {
    AnimatorRig rig(kTwoLayers);
    Animator& a = *rig.animator;
    rig.scene.RunFrames(30);
    // 30 frames are 0.5 s, a quarter of the 2 s Idle state, so the normalized time is 0.25.
    ASSERT_NEAR(rig.Time(), 30.0 / 60.0 / 2.0, 1e-9);
    a.Play("Idle");
    EXPECT_EQ(rig.State(), "Idle");
    // No frame has run since Play, so the time is exactly zero and needs no tolerance.
    EXPECT_EQ(rig.Time(), 0.0);

    a.Play("Hop", 0, 0.5);
    EXPECT_EQ(rig.State(), "Hop");
    EXPECT_EQ(rig.Time(), 0.5);

    // A state found by hash in a later layer; the first layer stays as it was.
    a.Play(Animator::StringToHash("Shout"));
    EXPECT_EQ(rig.State(1), "Shout");
    EXPECT_EQ(rig.State(0), "Hop");
}

TEST(AnimatorPlayTest, CancelsABlend) {
    AnimatorRig rig(kTwoLayers);
    rig.animator->SetTrigger("Go");
    // Three frames are well inside the 30-frame blend, so Play has a blend to cancel.
    rig.scene.RunFrames(3);
    ASSERT_TRUE(rig.animator->IsInTransition());
    rig.animator->Play("Hop");
    EXPECT_FALSE(rig.animator->IsInTransition());
    EXPECT_EQ(rig.State(), "Hop");
}

// The pose is the same whether it was read after every update or only now, through a blend and a Play.
TEST(AnimatorPlayTest, APoseReadLateIsThePoseOfTheLastUpdate) {
    // Both rigs get identical calls and frames; the difference is that one has its pose read after
    // each update and the other only at the checkpoints. A pose worked out on demand must not
    // depend on how often it is read.
    AnimatorRig everyFrame(kTwoLayers);
    AnimatorRig late(kTwoLayers);
    auto expectSame = [&](const char* when) {
        const AnimPose a = everyFrame.animator->CurrentPose();
        const AnimPose b = late.animator->CurrentPose();
        // Exact equality is intended: the same inputs must give the same bits, and a tolerance
        // could hide a pose that is one update old.
        EXPECT_EQ(a.torsoPitch, b.torsoPitch) << when;
        EXPECT_EQ(a.leftArm, b.leftArm) << when;
        EXPECT_EQ(a.rightArm, b.rightArm) << when;
        EXPECT_EQ(a.leftLeg, b.leftLeg) << when;
        EXPECT_EQ(a.rightLeg, b.rightLeg) << when;
        EXPECT_EQ(a.bodyHeight, b.bodyHeight) << when;
    };
    auto run = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            everyFrame.scene.RunFrames(1);
            (void)everyFrame.animator->CurrentPose();
            late.scene.RunFrames(1);
        }
    };
    run(40);
    expectSame("idling");
    for (AnimatorRig* rig : {&everyFrame, &late}) {
        rig->animator->SetTrigger("Go");
    }
    // 10 of the blend's 30 frames, so the pose here is a mix of Idle and Run. The 40 frames that
    // follow carry it past the end.
    run(10);
    ASSERT_TRUE(late.animator->IsInTransition());
    expectSame("blending");
    run(40);
    expectSame("running");
    (void)everyFrame.animator->CurrentPose();
    // No frame runs between this Play and the comparison, so a pose kept from before the Play
    // would show up as a difference. The first rig's pose was read just above to have such a one
    // in place.
    for (AnimatorRig* rig : {&everyFrame, &late}) {
        rig->animator->Play("Hop", 0, 0.3);
    }
    expectSame("just played");
    // Without a controller the pose is the neutral one, however stale the last one read was.
    late.animator->SetController(nullptr);
    EXPECT_EQ(late.animator->CurrentPose().leftLeg, 0.0f);
    EXPECT_EQ(late.animator->CurrentPose().bodyHeight, 0.0f);
}

TEST(AnimatorPlayTest, PoseFollowsTheClipScaledToTheState) {
    AnimatorRig rig(kTwoLayers);
    const auto hop = AnimationClipRegistry::Find("hop");
    ASSERT_TRUE(hop);
    auto expectPose = [&](const AnimPose& want) {
        const AnimPose& got = rig.animator->CurrentPose();
        EXPECT_NEAR(got.leftLeg, want.leftLeg, 1e-4);
        EXPECT_NEAR(got.rightArm, want.rightArm, 1e-4);
        EXPECT_NEAR(got.bodyHeight, want.bodyHeight, 1e-6);
    };
    rig.animator->Play("Hop");
    // Sample takes seconds into the clip, not normalized time.
    expectPose(hop->Sample(0.0));
    rig.scene.RunFrames(15);
    // 15 frames are 0.25 s, and Hop runs at the clip's own length, so clip time equals state time.
    expectPose(hop->Sample(0.25));
    // A state twice the clip's length plays it at half speed.
    rig.animator->Play("SlowHop");
    rig.scene.RunFrames(30);
    // 30 frames are 0.5 s, half of SlowHop's 1.0 s, which lands half way through the 0.5 s clip,
    // at 0.25.
    expectPose(hop->Sample(0.25));
    // Past its end, a non-looping state holds its last pose.
    rig.scene.RunFrames(60);
    // 90 frames since Play make 1.5 s, beyond the 1.0 s length, so the clip stays at its last
    // moment, 0.5 s.
    expectPose(hop->Sample(0.5));

    // Half way through a blend, the pose is half of each.
    rig.animator->Play("Idle");
    rig.animator->SetTrigger("Go");
    // The first frame advances Idle and starts the blend with Run at 0. The next 15 advance both,
    // so Idle is at 16/60 s, Run at 15/60 s, and 0.25 s of the 0.5 s blend has passed, a weight of
    // 0.5.
    rig.scene.RunFrames(1 + 15);
    const auto idle = AnimationClipRegistry::Find("idle");
    const auto run = AnimationClipRegistry::Find("run");
    expectPose(AnimPose::Lerp(idle->Sample(16.0 / 60.0), run->Sample(15.0 / 60.0), 0.5f));
}

struct FreezeCase {
    const char* name;
    // Called with true to freeze and with false to thaw, so a case must be able to undo what it
    // did.
    std::function<void(AnimatorRig&, bool frozen)> apply;
    friend void PrintTo(const FreezeCase& c, std::ostream* os) { *os << c.name; }
};

class AnimatorFreeze : public ::testing::TestWithParam<FreezeCase> {};

// The trigger is set while frozen and must neither act nor get lost: nothing moves for 30 frames,
// and the first frame after the thaw starts the transition.
TEST_P(AnimatorFreeze, StopsTimeAndTransitions) {
    AnimatorRig rig(kTwoLayers);
    rig.scene.RunFrames(10);
    const double before = rig.Time();
    // Kept as a copy, so it still holds the old values when compared after the frozen frames.
    const AnimPose pose = rig.animator->CurrentPose();
    GetParam().apply(rig, true);
    rig.animator->SetTrigger("Go");
    rig.scene.RunFrames(30);
    EXPECT_EQ(rig.Time(), before);
    EXPECT_EQ(rig.State(), "Idle");
    EXPECT_FALSE(rig.animator->IsInTransition());
    EXPECT_EQ(rig.animator->CurrentPose().leftArm, pose.leftArm);
    GetParam().apply(rig, false);
    rig.scene.RunFrames(1);
    EXPECT_TRUE(rig.animator->IsInTransition());
}

// Three independent ways to stop: the scene's time scale, the animator's own speed and disabling
// the component.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorFreeze,
    ::testing::Values(
        FreezeCase{"TimeScaleZero",
                   [](AnimatorRig& r, bool f) { r.scene.GetTime().SetTimeScale(f ? 0.0 : 1.0); }},
        FreezeCase{"SpeedZero", [](AnimatorRig& r, bool f) { r.animator->speed = f ? 0.0 : 1.0; }},
        FreezeCase{"ComponentDisabled", [](AnimatorRig& r, bool f) { r.animator->SetEnabled(!f); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimatorPlayTest, SpeedsMultiply) {
    AnimatorRig rig(R"({"layers": [{"name": "Base", "defaultState": "A", "states": [
        {"name": "A", "length": 2.0, "speed": 1.5, "loop": true}]}]})");
    rig.animator->speed = 2.0;
    rig.scene.GetTime().SetTimeScale(0.5);
    rig.scene.RunFrames(60);
    // 60 frames are 1 s, times 0.5 (scene), 2.0 (animator) and 1.5 (state) gives 1.5 s, which over
    // the length of 2.0 is 0.75. That is less than one cycle, so looping plays no part.
    EXPECT_NEAR(rig.Time(), 1.0 * 0.5 * 2.0 * 1.5 / 2.0, 1e-9);
}

struct MisuseCase {
    const char* name;
    std::function<void(Animator&)> act;
    // The complete log line, including the node's name.
    std::string logged;
    friend void PrintTo(const MisuseCase& c, std::ostream* os) { *os << c.name; }
};

class AnimatorMisuse : public ::testing::TestWithParam<MisuseCase> {};

TEST_P(AnimatorMisuse, LogsAndChangesNothing) {
    AnimatorRig rig(kTwoLayers);
    // Moves the time off zero, so that a wrongly accepted Play("Idle") would be noticed as a
    // restart.
    rig.scene.RunFrames(6);
    const double before = rig.Time();
    // Created after the warm-up, just before the act, so that what it gathers comes from the
    // misuse.
    MemoryLogSink log;
    GetParam().act(*rig.animator);
    EXPECT_TRUE(log.Has(GetParam().logged))
        << (log.Entries().empty() ? "nothing logged" : log.Entries()[0].text);
    EXPECT_EQ(rig.State(), "Idle");
    EXPECT_EQ(rig.Time(), before);
    // Moving starts as false, so a SetFloat that wrote to it despite the wrong type would be seen
    // here.
    EXPECT_FALSE(rig.animator->GetBool("Moving"));
}

// Shout exists in layer 1, yet asking for it in layer 0 fails: a given layer limits the search,
// unlike the call without a layer that finds it. A hash with no match can only be logged as a
// number. Reading a missing layer logs too and returns an info whose length is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorMisuse,
    ::testing::Values(MisuseCase{"UnknownParameter", [](Animator& a) { a.SetBool("Movin", true); },
                                 "Animator on 'Soldier': unknown parameter 'Movin'"},
                      MisuseCase{"UnknownHash", [](Animator& a) { a.SetTrigger(12345); },
                                 "Animator on 'Soldier': unknown parameter hash 12345"},
                      MisuseCase{"WrongType", [](Animator& a) { a.SetFloat("Moving", 1.0f); },
                                 "Animator on 'Soldier': parameter 'Moving' is a bool, not a float"},
                      MisuseCase{"TriggerSetAsBool", [](Animator& a) { a.SetBool("Go", true); },
                                 "Animator on 'Soldier': parameter 'Go' is a trigger, not a bool"},
                      MisuseCase{"UnknownState", [](Animator& a) { a.Play("Jog"); },
                                 "Animator on 'Soldier': Play: unknown state 'Jog'"},
                      MisuseCase{"StateOfAnotherLayer", [](Animator& a) { a.Play("Shout", 0); },
                                 "Animator on 'Soldier': Play: unknown state 'Shout'"},
                      MisuseCase{"LayerOutOfRange", [](Animator& a) { a.Play("Idle", 2); },
                                 "Animator on 'Soldier': layer 2 is out of range (2 layers)"},
                      MisuseCase{"InfoOfMissingLayer",
                                 [](Animator& a) { EXPECT_EQ(a.GetCurrentStateInfo(-3).length, 0.0); },
                                 "Animator on 'Soldier': layer -3 is out of range (2 layers)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimatorPlayTest, BadNormalizedTimeStartsAtZero) {
    AnimatorRig rig(kTwoLayers);
    MemoryLogSink log;
    // Unlike the misuses above, a bad start time does not cancel the call: Hop still starts, from
    // 0.
    rig.animator->Play("Hop", 0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(log.HasPart("normalized time must be a finite number >= 0"));
    EXPECT_EQ(rig.State(), "Hop");
    EXPECT_EQ(rig.Time(), 0.0);
}

TEST(AnimatorPlayTest, WithoutControllerCallsAreLoggedAndUpdatesAreQuiet) {
    Scene scene;
    auto* animator = scene.CreateNode("Soldier")->AddComponent<Animator>();
    MemoryLogSink log;
    scene.RunFrames(3);
    // Updating without a controller is a normal condition and must not fill the log each frame;
    // explicit calls, made next, do get a message.
    EXPECT_TRUE(log.Entries().empty());
    animator->SetBool("Moving", true);
    animator->Play("Idle");
    EXPECT_TRUE(log.Has("Animator on 'Soldier': bool parameter 'Moving': no controller"));
    EXPECT_TRUE(log.Has("Animator on 'Soldier': Play: no controller"));
    EXPECT_FALSE(animator->GetCurrentStateInfo().IsName("Idle"));
}

}  // namespace
}  // namespace th
