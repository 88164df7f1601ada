/*
 * Checks the scene's clock and what hangs on it: fixed steps, timers and coroutine routines. The
 * tests advance a Scene by frames of 1/60 s, or by one frame of a given length, and compare
 * counters and logs with the game time that has passed. Time scale 0 stops game time while the
 * frame count goes on, which the timer and routine tests use to tell the two apart. Two small
 * components serve as probes, one counting its fixed updates and one logging its progress through
 * two waits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace th {
namespace {

class FixedCounter : public Component {
public:
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

// The log pointer must be set before Run is started, because the body writes through it at once.
// The frame numbers in the log show when each wait ended.
class Waiter : public Component {
public:
    std::vector<std::string>* log = nullptr;
    Routine Run(double seconds) {
        log->push_back("begin");
        co_await WaitSeconds{seconds};
        log->push_back("after wait " + std::to_string(GetScene().GetTime().FrameCount()));
        co_await WaitFrame{};
        log->push_back("next frame " + std::to_string(GetScene().GetTime().FrameCount()));
    }
};

struct FixedCase {
    int frames;
    double timeScale;
    int expectedSteps;
};

TEST(TimeTest, FixedStepsPerFrameCount) {
    // 1/60 s frames against 0.02 s steps: 3 frames make 2 steps, 60 frames make 50.
    const std::vector<FixedCase> cases = {{1, 1.0, 0},   {2, 1.0, 1},     {3, 1.0, 2},   {6, 1.0, 5},
                                          {60, 1.0, 50}, {600, 1.0, 500}, {60, 0.5, 25}, {60, 0.0, 0}};
    // The time scale shrinks game time, not the step: 60 frames at scale 0.5 are 0.5 s, which
    // holds 25 steps of 0.02 s.
    for (const FixedCase& c : cases) {
        Scene scene;
        scene.GetTime().SetTimeScale(c.timeScale);
        FixedCounter* f = scene.CreateNode("f")->AddComponent<FixedCounter>();
        scene.RunFrames(c.frames);
        EXPECT_EQ(f->steps, c.expectedSteps) << c.frames << " frames at scale " << c.timeScale;
    }
}

TEST(TimeTest, LongFramesAreClampedToAThirdOfASecond) {
    Scene scene;
    scene.RunFrame(5.0);
    EXPECT_DOUBLE_EQ(scene.GetTime().Now(), 1.0 / 3.0);
    scene.GetTime().SetTimeScale(-1.0);
    EXPECT_DOUBLE_EQ(scene.GetTime().TimeScale(), 1.0) << "a negative scale is refused";
}

TEST(TimeTest, TimersFireInDueOrderAndHoldAtTimeScaleZero) {
    Scene scene;
    std::vector<std::string> fired;
    scene.Timers().After(0.5, [&] { fired.push_back("b"); });
    scene.Timers().After(0.25, [&] { fired.push_back("a"); });
    scene.Timers().After(0.5, [&] { fired.push_back("c"); });
    scene.RunFrames(15);  // 0.25 s
    EXPECT_EQ(fired, (std::vector<std::string>{"a"}));
    scene.GetTime().SetTimeScale(0.0);
    scene.RunFrames(600);
    EXPECT_EQ(fired.size(), 1u) << "time scale 0 holds timers";
    scene.GetTime().SetTimeScale(1.0);
    // These 15 frames bring game time to 0.5 s, where b and c fall due together and fire in the
    // order they were added.
    scene.RunFrames(15);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(TimeTest, GuardedTimerOfADestroyedObjectDoesNothing) {
    Scene scene;
    Node* n = scene.CreateNode("victim");
    FixedCounter* c = n->AddComponent<FixedCounter>();
    bool ran = false;
    // The component passed as the second argument guards the timer; destroying its node drops the
    // call, which was due after 6 frames.
    scene.Timers().After(0.1, c, [&ran, c] {
        ran = true;
        c->steps = 99;  // would touch freed memory if the guard failed
    });
    scene.Destroy(n);
    scene.RunFrames(30);
    EXPECT_FALSE(ran);
}

TEST(TimeTest, RoutineWaitsGameTimeThenOneFrame) {
    Scene scene;
    std::vector<std::string> log;
    Waiter* w = scene.CreateNode("w")->AddComponent<Waiter>();
    w->log = &log;
    w->StartRoutine(w->Run(0.5));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"})) << "runs at once up to its first wait";
    scene.GetTime().SetTimeScale(0.0);
    scene.RunFrames(100);
    EXPECT_EQ(log.size(), 1u) << "time scale 0 holds the wait";
    scene.GetTime().SetTimeScale(1.0);
    scene.RunFrames(30);
    ASSERT_EQ(log.size(), 2u);
    // The 100 held frames still count, and the wait of 0.5 s takes 30 more, hence 130.
    EXPECT_EQ(log[1], "after wait 130");
    scene.RunFrames(1);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2], "next frame 131");
}

TEST(TimeTest, RoutineStopsWhenItsComponentIsSwitchedOffOrDestroyed) {
    for (const bool destroy : {false, true}) {
        Scene scene;
        std::vector<std::string> log;
        Node* n = scene.CreateNode("w");
        Waiter* w = n->AddComponent<Waiter>();
        w->log = &log;
        w->StartRoutine(w->Run(0.1));
        if (destroy) {
            scene.Destroy(n);
        } else {
            n->SetActive(false);
        }
        scene.RunFrames(60);
        if (!destroy) {
            // Switching the node on again must not revive the routine: it was ended, not paused.
            n->SetActive(true);
            scene.RunFrames(60);
        }
        EXPECT_EQ(log, (std::vector<std::string>{"begin"})) << (destroy ? "destroyed" : "switched off");
        // The routine is gone from the scene's list as well, so nothing is left waiting for a
        // component that is off or destroyed.
        EXPECT_EQ(scene.Routines().Count(), 0u);
    }
}

}  // namespace
}  // namespace th
