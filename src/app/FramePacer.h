#pragma once

#include <cstdint>

namespace app {

/// Spaces the frames of a window loop `period` seconds apart on a monotonic clock, so that a display
/// without vsync (or a vsync that does not block) renders at the intended rate instead of as fast as
/// the machine can, and the loop sleeps instead of spinning a core.
///
/// Call `Wait(now)` once at the start of every frame with the clock's time in seconds; sleep the
/// seconds it returns before running the frame. Deadlines are anchored to the first frame, so sleeps
/// cut short by a coarse timer are made up in the next frame and the average rate is 1 / `period`.
/// A frame that comes more than one period late restarts the deadlines from it: the loop never runs
/// a burst of frames to catch up. When the display blocks in its swap at the same rate, the frames
/// arrive on their deadlines and `Wait` returns about 0.
///
/// Holds no clock of its own, so the web build's browser loop and tests can drive it or leave it out.
class FramePacer {
public:
    /// `periodSeconds` > 0; anything else is taken as 1/60 s.
    explicit FramePacer(double periodSeconds);

    /// The frame period, seconds, for a display refreshing `refreshHz` times a second with vsync on
    /// (`vsync`), or 1/60 s without vsync or when the rate is unknown (0) or implausible (outside
    /// 30..500 Hz).
    static double PeriodFor(bool vsync, int refreshHz);

    /// Seconds to sleep, >= 0, before the frame that starts at `nowSeconds` (non-decreasing).
    double Wait(double nowSeconds);

    /// Forgets the deadlines, as after the game was suspended: the next frame starts at once.
    void Restart();

    double Period() const { return period_; }
    /// Frames started since the pacer was made.
    int64_t Frames() const { return frames_; }

private:
    double period_;
    double next_ = 0.0;
    bool started_ = false;
    int64_t frames_ = 0;
};

}  // namespace app
