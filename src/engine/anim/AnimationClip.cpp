/*
 * Wraps a pose function with a name and a length above zero, on which the clamp in Sample relies.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Log.h"

namespace th {

AnimationClip::AnimationClip(std::string name, double length, PoseFunction pose)
    : name_(std::move(name)), length_(length), pose_(std::move(pose)) {
    // The negated test also catches NaN, as isfinite fails for it.
    if (!(std::isfinite(length_) && length_ > 0.0)) {
        Log::Error("AnimationClip '" + name_ + "': length must be a positive number of seconds; using 1 s");
        length_ = 1.0;
    }
}

AnimPose AnimationClip::Sample(double seconds) const {
    if (!pose_) {
        return {};
    }
    return pose_(std::clamp(seconds, 0.0, length_));
}

}  // namespace th
