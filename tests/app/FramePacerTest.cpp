#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/FramePacer.h"

namespace app {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A loop whose frames take `work` seconds and whose sleeps end `oversleep` seconds late: the pacer's
// waits keep the average at 60 fps, never run the loop faster, and make up for coarse sleeps.
TEST(FramePacerTest, FramesAreSpacedAtThePeriodWhateverTheWorkAndTheSleepsDo) {
    struct Case {
        double work, oversleep, undersleep;
    } cases[] = {{0.001, 0.0, 0.0}, {0.010, 0.0, 0.0}, {0.004, 0.0005, 0.0}, {0.004, 0.0, 0.0009}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        FramePacer pacer(kFrame);
        double now = 5.0;
        const double first = now;
        for (int frame = 0; frame < 600; ++frame) {
            const double sleep = pacer.Wait(now);
            EXPECT_GE(sleep, 0.0);
            now += sleep > 0.0 ? sleep + c.oversleep - std::min(c.undersleep, sleep) : 0.0;
            now += c.work;
        }
        EXPECT_NEAR((now - first) / 600.0, kFrame, 0.0002) << "60 fps on average";
    }
}

TEST(FramePacerTest, ALateFrameRestartsTheDeadlinesInsteadOfRunningABurst) {
    FramePacer pacer(kFrame);
    EXPECT_EQ(pacer.Wait(1.0), 0.0);
    EXPECT_NEAR(pacer.Wait(1.005), kFrame - 0.005, 1e-9);
    // A hitch of half a second: the next frames are paced from it, not run back to back.
    EXPECT_EQ(pacer.Wait(1.5), 0.0);
    EXPECT_NEAR(pacer.Wait(1.501), kFrame - 0.001, 1e-9);
    pacer.Restart();
    EXPECT_EQ(pacer.Wait(9.0), 0.0) << "after a suspension the next frame starts at once";
    EXPECT_EQ(pacer.Frames(), 5);
}

// With vsync the loop keeps the display's rate, so a 120 Hz display gets 120 frames a second; without
// it, or with a rate the display does not report, 60.
TEST(FramePacerTest, ThePeriodIsTheDisplaysWithVsyncElseSixtyAFrame) {
    struct Case {
        bool vsync;
        int hz;
        double period;
    } cases[] = {{true, 60, kFrame}, {true, 120, 1.0 / 120}, {true, 144, 1.0 / 144}, {false, 144, kFrame},
                 {true, 0, kFrame},  {true, 5, kFrame},      {true, 100000, kFrame}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(FramePacer::PeriodFor(c.vsync, c.hz), c.period) << c.vsync << " " << c.hz;
    }
    EXPECT_DOUBLE_EQ(FramePacer(0.0).Period(), kFrame);
    EXPECT_DOUBLE_EQ(FramePacer(-1.0).Period(), kFrame);
}

}  // namespace
}  // namespace app
