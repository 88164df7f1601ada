/*
 * Runs tweens inside headless scenes and checks what they leave behind: positions, callback counts
 * and the state of their handles. A test usually creates a tween through the manager, configures
 * it by chaining on the returned handle, runs a counted number of frames and then compares. With
 * frames of 1/60 s, a frame count converts directly to tween time, so 15 frames put a linear
 * one-second tween at 0.25. Table-driven tests build a fresh Scene for each row, which keeps one
 * row's tweens and clock out of the next. Callbacks capture test locals by reference, so those
 * locals must outlive the frames that are run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/platform/Log.h"
#include "engine/tween/TweenFixture.h"

namespace th::test {
namespace {

using TweenManagerTest = TweenTest;

// The end position is compared with ==, not with a tolerance, so the last step has to write the
// given end value itself; start plus a scaled difference could miss it by a rounding error in
// components such as 1.7 or -2.3.
TEST_F(TweenManagerTest, OneSecondMoveEndsOnFrame60WithTheExactEndValueAndCompletesOnce) {
    Node* node = MakeNode("Mover", {0.1f, 0.2f, 0.3f});
    const glm::vec3 end{1.7f, -2.3f, 5.1f};
    int completed = 0;
    int completedOnFrame = 0;
    TweenHandle h = tweens.Move(node, end, 1.0).OnComplete([&] {
        ++completed;
        completedOnFrame = Frame();
    });

    // After 59 frames the tween stands at 59/60 s and must still be active and short of its end;
    // the next single frame finishes it. Together the two runs pin completion to frame 60, neither
    // early nor late.
    scene.RunFrames(59);
    EXPECT_TRUE(h.IsActive());
    EXPECT_NE(Pos(node), end);
    scene.RunFrames(1);
    EXPECT_EQ(Pos(node), end);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(completedOnFrame, 60);
    EXPECT_FALSE(h.IsActive());

    // Another full second would expose a tween that fires OnComplete again or keeps writing the
    // position after its end.
    scene.RunFrames(60);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Pos(node), end);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenManagerTest, EaseShapesProgressAtHalfTime) {
    struct Case {
        const char* name;
        bool setEase;
        Ease ease;
        float expected;
    };
    const Case cases[] = {
        {"default is OutQuad", false, Ease::Linear, 0.75f},
        {"Linear", true, Ease::Linear, 0.5f},
        {"InQuad", true, Ease::InQuad, 0.25f},
    };
    for (const Case& c : cases) {
        Scene s;
        auto& tm = s.Service<TweenManager>();
        Node* node = s.CreateNode("N");
        TweenHandle h = tm.MoveX(node, 4.0f, 1.0);
        // The first row skips SetEase so that the manager's default applies; the Linear stored in
        // that row is never used.
        if (c.setEase) {
            h.SetEase(c.ease);
        }
        s.RunFrames(30);
        EXPECT_NEAR(node->GetTransform().Position().x, 4.0f * c.expected, 1e-5f) << c.name;
    }
}

// Frames divided by 60 give whole loops plus a remainder. For example, 150 frames are 2.5 loops:
// two steps done and x at 0.5. In a yoyo, loops with an odd zero-based index run backwards, so 675
// frames are 11.25 loops and loop 11 has come back from 1 to 0.75. A finished yoyo of two loops
// therefore rests at 0. The last loop counts as a step too, which is why a finished restart of 3
// reports three steps and one completion.
TEST_F(TweenManagerTest, LoopsRepeatAndCompleteAsTheirCountSays) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        int frames;
        float expectedX;
        int expectedSteps;
        int expectedCompletes;
        bool active;
    };
    // Linear 0 -> 1 over 1 s.
    const Case cases[] = {
        {"restart 3: mid third loop", 3, LoopType::Restart, 150, 0.5f, 2, 0, true},
        {"restart 3: done", 3, LoopType::Restart, 180, 1.0f, 3, 1, false},
        {"yoyo 2: on the way back", 2, LoopType::Yoyo, 75, 0.75f, 1, 0, true},
        {"yoyo 2: back at start", 2, LoopType::Yoyo, 120, 0.0f, 2, 1, false},
        {"endless: ten loops on", -1, LoopType::Restart, 630, 0.5f, 10, 0, true},
        {"endless yoyo: odd loop", -1, LoopType::Yoyo, 675, 0.75f, 11, 0, true},
    };
    for (const Case& c : cases) {
        Scene s;
        auto& tm = s.Service<TweenManager>();
        Node* node = s.CreateNode("N");
        int steps = 0;
        int completes = 0;
        TweenHandle h = tm.MoveX(node, 1.0f, 1.0)
                            .SetEase(Ease::Linear)
                            .SetLoops(c.loops, c.type)
                            .OnStepComplete([&] { ++steps; })
                            .OnComplete([&] { ++completes; });
        s.RunFrames(c.frames);
        EXPECT_NEAR(node->GetTransform().Position().x, c.expectedX, 1e-4f) << c.name;
        EXPECT_EQ(steps, c.expectedSteps) << c.name;
        // A handle reports 0 loops once its tween has ended, so the step count can be compared
        // only while the tween is active.
        EXPECT_EQ(h.CompletedLoops(), c.active ? c.expectedSteps : 0) << c.name;
        EXPECT_EQ(completes, c.expectedCompletes) << c.name;
        EXPECT_EQ(h.IsActive(), c.active) << c.name;
    }
}

// Paused frames add nothing to the elapsed time. The tween plays 15 frames, holds for 45, then
// plays 15 and 30 more: 60 played frames, with completion on scene frame 105. A paused tween is
// still active but not playing, so the two queries must differ here.
TEST_F(TweenManagerTest, PausedTweenHoldsItsValueAndResumesWhereItStopped) {
    Node* node = MakeNode("N");
    int completedOnFrame = 0;
    TweenHandle h =
        tweens.MoveX(node, 1.0f, 1.0).SetEase(Ease::Linear).OnComplete([&] { completedOnFrame = Frame(); });
    scene.RunFrames(15);
    h.Pause();
    EXPECT_TRUE(h.IsActive());
    EXPECT_FALSE(h.IsPlaying());
    const float held = Pos(node).x;
    scene.RunFrames(45);
    // Exact equality is right here because a paused tween has no reason to compute or write a new
    // value.
    EXPECT_EQ(Pos(node).x, held);
    EXPECT_NEAR(h.Elapsed(), 0.25, 1e-9);

    h.Play();
    scene.RunFrames(15);
    EXPECT_NEAR(Pos(node).x, 0.5f, 1e-5f);
    scene.RunFrames(30);
    EXPECT_EQ(Pos(node).x, 1.0f);
    EXPECT_EQ(completedOnFrame, 60 + 45);
}

TEST_F(TweenManagerTest, APausedTweenWhoseNodeIsDestroyedIsFreed) {
    // A label that shakes on request keeps a paused looping tween; its node going must free it, or every
    // level made and destroyed would leave one behind.
    for (int round = 0; round < 3; ++round) {
        Node* node = MakeNode("Label");
        int completed = 0;
        TweenHandle h = tweens.MoveX(node, 1.0f, 1.0).SetLoops(-1).OnComplete([&] { ++completed; });
        h.Pause();
        // A paused tween still counts as active. The expected count of 1 also shows that the
        // previous round left nothing behind.
        scene.RunFrames(1);
        EXPECT_EQ(tweens.ActiveCount(), 1);
        scene.Destroy(node);
        // Destruction takes effect at the end of the first frame; the second gives the manager a
        // step in which the node is already gone.
        scene.RunFrames(2);
        EXPECT_FALSE(h.IsActive());
        EXPECT_EQ(tweens.ActiveCount(), 0);
        h.Play();  // a handle to a freed tween does nothing
        scene.RunFrames(1);
        EXPECT_EQ(completed, 0);
    }
}

// A time scale of 0 must stop the delay countdown as well as the motion. Before the freeze, A has
// played 0.25 s and B has used 0.25 s of its 0.5 s delay. The 15 frames at double speed add 0.5 s:
// A reaches 0.75, while B spends 0.25 s on the rest of its delay and 0.25 s moving.
TEST_F(TweenManagerTest, TimeScaleZeroFreezesTweensAndTheirDelays) {
    Node* a = MakeNode("A");
    Node* b = MakeNode("B");
    tweens.MoveX(a, 1.0f, 1.0).SetEase(Ease::Linear);
    tweens.MoveX(b, 1.0f, 1.0).SetEase(Ease::Linear).SetDelay(0.5);
    scene.RunFrames(15);
    scene.GetTime().SetTimeScale(0.0);
    scene.RunFrames(120);
    EXPECT_NEAR(Pos(a).x, 0.25f, 1e-5f);
    EXPECT_EQ(Pos(b).x, 0.0f);

    scene.GetTime().SetTimeScale(2.0);
    scene.RunFrames(15);  // 0.5 s of game time
    EXPECT_NEAR(Pos(a).x, 0.75f, 1e-5f);
    EXPECT_NEAR(Pos(b).x, 0.25f, 1e-5f);
}

// The node is moved to 0.5 halfway through the delay. With the start read when the delay ends,
// half the tween gives 0.5 + 0.5 * 0.5 = 0.75; a start read at creation would give 0.5 instead.
TEST_F(TweenManagerTest, StartValueIsReadWhenTheDelayEnds) {
    Node* node = MakeNode("N");
    tweens.MoveX(node, 1.0f, 1.0).SetEase(Ease::Linear).SetDelay(0.5);
    scene.RunFrames(15);
    node->GetTransform().SetPosition({0.5f, 0, 0});  // moved by other code while the tween waits
    scene.RunFrames(15 + 30);
    EXPECT_NEAR(Pos(node).x, 0.75f, 1e-5f);
}

// The second tween is created inside the completion callback on frame 60 and must not advance in
// that same frame. Its first update comes on frame 61 at 2 + 2/60, which also proves that it
// started from the first tween's end value, and its full second ends on frame 120.
TEST_F(TweenManagerTest, TweenChainedFromOnCompleteStartsWhereTheFirstEndedOnTheNextFrame) {
    Node* node = MakeNode("N");
    std::vector<std::pair<int, float>> secondUpdates;
    int secondDoneOnFrame = 0;
    tweens.MoveX(node, 2.0f, 1.0).OnComplete([&] {
        tweens.MoveX(node, 4.0f, 1.0)
            .SetEase(Ease::Linear)
            .OnUpdate([&] {
                secondUpdates.push_back({Frame(), Pos(node).x});
            })
            .OnComplete([&] { secondDoneOnFrame = Frame(); });
    });
    scene.RunFrames(120);
    ASSERT_FALSE(secondUpdates.empty());
    EXPECT_EQ(secondUpdates.front().first, 61);
    EXPECT_NEAR(secondUpdates.front().second, 2.0f + 2.0f / 60.0f, 1e-5f);
    EXPECT_EQ(secondDoneOnFrame, 120);
    EXPECT_EQ(Pos(node).x, 4.0f);
}

// Both tweens write the same variable, so the one created later wins: after one frame it holds the
// second tween's value, 20 times the eased 1/60. A tween created during a step waits for the next
// one, hence no C in the first frame.
TEST_F(TweenManagerTest, TweensAdvanceInCreationOrder) {
    std::vector<std::string> calls;
    float shared = 0.0f;
    auto setShared = [&](float v) { shared = v; };
    tweens.Value(0, 10, 1.0, setShared).OnUpdate([&] { calls.push_back("A"); });
    bool spawned = false;
    tweens.Value(0, 20, 1.0, setShared).OnUpdate([&] {
        calls.push_back("B");
        // B's update runs again on the second frame; without this flag it would create another
        // tween each time.
        if (!spawned) {
            spawned = true;
            tweens.Value(0, 1, 1.0, [](float) {}).OnUpdate([&] { calls.push_back("C"); });
        }
    });
    scene.RunFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
    EXPECT_FLOAT_EQ(shared, 20.0f * EaseValue(Ease::OutQuad, 1.0f / 60.0f));
    calls.clear();
    scene.RunFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "C"}));
}

// One counter serves all three callbacks, so a stray call of any kind after the node is gone shows
// up as a difference.
TEST_F(TweenManagerTest, DestroyedTargetEndsTheTweenQuietly) {
    Node* node = MakeNode("Doomed");
    int callbacks = 0;
    TweenHandle h = tweens.Move(node, {5, 0, 0}, 1.0)
                        .SetLoops(-1, LoopType::Yoyo)
                        .OnUpdate([&] { ++callbacks; })
                        .OnStepComplete([&] { ++callbacks; })
                        .OnComplete([&] { ++callbacks; });
    scene.RunFrames(10);
    const int before = callbacks;
    scene.Destroy(node);
    scene.RunFrames(1);  // the node is freed at the end of this frame
    const int afterDestroyFrame = callbacks;
    // The tween step runs before the node is freed, so the frame of the Destroy call still
    // delivers one update. Ten or eleven frames are far from a loop end, so no step callback mixes
    // in.
    EXPECT_EQ(afterDestroyFrame, before + 1);
    scene.RunFrames(120);
    EXPECT_EQ(callbacks, afterDestroyFrame);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);
    // Every call on a handle whose tween has gone must be harmless, including a chain that adds a
    // new callback; the frames that follow show that nothing was revived.
    h.Kill(true);
    h.SetLoops(3).OnComplete([&] { ++callbacks; }).Play();
    scene.RunFrames(60);
    EXPECT_EQ(callbacks, afterDestroyFrame);
}

// Gives the getter and setter tween a value to drive and, being a component, an object whose
// lifetime can guard it.
class Tinted : public Component {
public:
    Color color = Color::White();
};

// Both lambdas hold a raw pointer to the component, so the manager must stop calling them once it
// is destroyed. Passing the component as the last argument ties the tween to it. The setter runs
// 30 times before the Destroy call and once more in its frame, giving 31.
TEST_F(TweenManagerTest, GetterSetterTweenStopsWithItsGuardObject) {
    Node* node = MakeNode("Tinted");
    Tinted* tinted = node->AddComponent<Tinted>();
    int sets = 0;
    int completes = 0;
    TweenHandle h = tweens
                        .To([tinted] { return tinted->color; },
                            [tinted, &sets](const Color& c) {
                                tinted->color = c;
                                ++sets;
                            },
                            Color::Red(), 1.0, tinted)
                        .SetEase(Ease::Linear)
                        .OnComplete([&] { ++completes; });
    scene.RunFrames(30);
    EXPECT_NEAR(tinted->color.g, 0.5f, 1e-5f);
    scene.Destroy(tinted);
    scene.RunFrames(60);
    EXPECT_EQ(sets, 31);  // the frame of the Destroy call still runs; then nothing
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(h.IsActive());
}

// Kill without completion leaves x at 0.25 and fires nothing. With completion the tween jumps to
// where it would have finished: 1 for a single pass, 0 for a yoyo of two loops. An endless yoyo
// has no last loop, and there the expected value is the end value, 1.
TEST_F(TweenManagerTest, KillStopsWhereItIsOrCompletes) {
    struct Case {
        const char* name;
        int loops;
        bool complete;
        float expectedX;
        int expectedCompletes;
    };
    // Linear 0 -> 1 over 1 s, killed at 0.25 s.
    const Case cases[] = {
        {"kill", 1, false, 0.25f, 0},
        {"kill complete", 1, true, 1.0f, 1},
        {"kill complete, yoyo 2", 2, true, 0.0f, 1},
        {"kill complete, endless", -1, true, 1.0f, 1},
    };
    for (const Case& c : cases) {
        Scene s;
        auto& tm = s.Service<TweenManager>();
        Node* node = s.CreateNode("N");
        int completes = 0;
        TweenHandle h =
            tm.MoveX(node, 1.0f, 1.0).SetEase(Ease::Linear).SetLoops(c.loops, LoopType::Yoyo).OnComplete([&] {
                ++completes;
            });
        s.RunFrames(15);
        h.Kill(c.complete);
        EXPECT_FALSE(h.IsActive()) << c.name;
        s.RunFrames(60);
        EXPECT_NEAR(node->GetTransform().Position().x, c.expectedX, 1e-5f) << c.name;
        EXPECT_EQ(completes, c.expectedCompletes) << c.name;
        // A second Kill that asks for completion must not complete again, nor complete a tween
        // that was first killed without it.
        h.Kill(true);
        EXPECT_EQ(completes, c.expectedCompletes) << c.name;
    }
}

// The count of 2 covers the move and the scale, so tweens are matched by target and not by the
// property they drive. B's tween goes on and reaches its end within the 70 frames run in total.
TEST_F(TweenManagerTest, KillTweensOfKillsOnlyThatTargetsTweens) {
    Node* a = MakeNode("A");
    Node* b = MakeNode("B");
    TweenHandle moveA = tweens.MoveX(a, 1.0f, 1.0);
    TweenHandle scaleA = tweens.Scale(a, 2.0f, 1.0);
    TweenHandle moveB = tweens.MoveX(b, 1.0f, 1.0);
    scene.RunFrames(10);
    EXPECT_EQ(tweens.KillTweensOf(a), 2);
    EXPECT_FALSE(moveA.IsActive());
    EXPECT_FALSE(scaleA.IsActive());
    EXPECT_TRUE(moveB.IsActive());
    const glm::vec3 held = Pos(a);
    scene.RunFrames(60);
    EXPECT_EQ(Pos(a), held);
    EXPECT_EQ(Pos(b).x, 1.0f);
}

// The 0.1 s tween needs 6 frames, so after 10 it is over and its slot may be taken by the next
// tween. Were the old handle to reach the new tween, Kill or Pause would stop it: IsPlaying would
// be false and y would not arrive at 1.
TEST_F(TweenManagerTest, StaleHandleNeverReachesATweenThatReusedItsSlot) {
    Node* node = MakeNode("N");
    TweenHandle old = tweens.MoveX(node, 1.0f, 0.1);
    scene.RunFrames(10);
    ASSERT_FALSE(old.IsActive());
    TweenHandle fresh = tweens.MoveY(node, 1.0f, 1.0);
    old.Kill();
    old.Pause();
    EXPECT_FALSE(old == fresh);
    EXPECT_TRUE(fresh.IsPlaying());
    scene.RunFrames(60);
    EXPECT_EQ(Pos(node).y, 1.0f);
}

// The handle is declared outside the block, so it is used after the scene and its manager are
// destroyed. Queries and chained calls must then work without touching the manager.
TEST_F(TweenManagerTest, HandlesOutliveTheirScene) {
    TweenHandle h;
    {
        Scene s;
        h = s.Service<TweenManager>().MoveX(s.CreateNode("N"), 1.0f, 1.0);
        s.RunFrames(5);
        EXPECT_TRUE(h.IsActive());
    }
    EXPECT_FALSE(h.IsActive());
    h.Kill(true);
    h.Pause().SetLoops(2);
}

// The sink is created before the call so that it can catch the message. OnComplete on the empty
// handle must drop the callback: running 70 frames, longer than the one-second jump, would
// otherwise reach FAIL.
TEST_F(TweenManagerTest, MissingNodeIsALoggedErrorAndAnEmptyHandle) {
    MemoryLogSink sink;
    TweenHandle h = tweens.Jump(nullptr, {1, 0, 0}, 1.0f, 1, 1.0).OnComplete([] { FAIL(); });
    EXPECT_FALSE(h.IsActive());
    EXPECT_TRUE(sink.Has("TweenManager::Jump: no node to tween"));
    scene.RunFrames(70);
}

// Zero duration does not mean immediate: the setter is not given the end value inside the Value
// call, but in the next step, where completion fires as well. The caller can thus still attach
// OnComplete in time.
TEST_F(TweenManagerTest, ZeroDurationSetsTheEndValueInTheNextTweenStep) {
    float value = 0.0f;
    int completes = 0;
    tweens.Value(0, 3, 0.0, [&](float v) { value = v; }).OnComplete([&] { ++completes; });
    EXPECT_EQ(value, 0.0f);
    scene.RunFrames(1);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(completes, 1);
}

}  // namespace
}  // namespace th::test
