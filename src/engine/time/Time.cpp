/*
 * Turns each real frame duration into scaled game time, which is then consumed in fixed steps:
 * BeginFrame first, then BeginFixedStep until it returns false, with EndFixedStep closing each
 * step.
 */
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/platform/Log.h"

namespace th {

void Time::SetTimeScale(double scale) {
    if (!std::isfinite(scale) || scale < 0.0) {
        Log::Error("Time: refused time scale " + std::to_string(scale) + " (must be a finite value >= 0)");
        return;
    }
    timeScale_ = scale;
}

void Time::BeginFrame(double frameSeconds) {
    if (!std::isfinite(frameSeconds) || frameSeconds < 0.0) {
        // A bad duration still counts as a frame, one of length 0.
        frameSeconds = 0.0;
    }
    ++frameCount_;
    // Clamping comes before scaling: a 0.5 s frame at scale 2 adds 1/3 s unscaled and 2/3 s of
    // game time.
    unscaledDeltaTime_ = std::min(frameSeconds, kMaxFrameTime);
    unscaledTime_ += unscaledDeltaTime_;
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    time_ += deltaTime_;
}

bool Time::BeginFixedStep() {
    // The tolerance keeps exact 1/60 s frames from losing a step to rounding (3 frames = 2 steps).
    if (Reached(fixedTime_ + kFixedDeltaTime)) {
        fixedTime_ += kFixedDeltaTime;
        inFixedStep_ = true;
        return true;
    }
    return false;
}

}  // namespace th
