#pragma once

#include <cstdint>

namespace th {

/// Game time of one scene. Game time advances by the frame's duration, clamped to 1/3 s, times the
/// time scale; at time scale 0 it stands still, and so does everything that counts it (fixed steps,
/// timers, routine waits, tweens). All values in seconds.
class Time {
public:
    static constexpr double kFixedDeltaTime = 0.02;
    static constexpr double kMaxFrameTime = 1.0 / 3.0;
    static constexpr double kHeadlessFrameTime = 1.0 / 60.0;
    /// Game time sums 1/60 s frames, which rounding leaves a hair short of round values (15 frames read
    /// 0.2499999...); every "has this moment come" test allows this much so that waits end on the frame
    /// a designer expects.
    static constexpr double kEpsilon = 1e-9;
    /// True once game time has reached `moment`.
    bool Reached(double moment) const { return time_ + kEpsilon >= moment; }

    /// Game seconds since the scene started (scaled).
    double Now() const { return time_; }
    /// Scaled seconds of this frame; inside a fixed step, the fixed step's 0.02 s.
    double DeltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
    double UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    double UnscaledNow() const { return unscaledTime_; }
    double TimeScale() const { return timeScale_; }
    /// Negative or non-finite scales are refused with a logged error.
    void SetTimeScale(double scale);
    double FixedTime() const { return fixedTime_; }
    /// Frames begun so far; the first frame is 1.
    uint64_t FrameCount() const { return frameCount_; }
    bool InFixedStep() const { return inFixedStep_; }

    /// Frame step: advance by `frameSeconds` of real time (clamped, then scaled).
    void BeginFrame(double frameSeconds);
    /// True, and the fixed clock advanced by one step, while another fixed step fits before game time.
    bool BeginFixedStep();
    void EndFixedStep() { inFixedStep_ = false; }

private:
    double time_ = 0.0;
    double deltaTime_ = 0.0;
    double unscaledDeltaTime_ = 0.0;
    double unscaledTime_ = 0.0;
    double timeScale_ = 1.0;
    double fixedTime_ = 0.0;
    uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace th
