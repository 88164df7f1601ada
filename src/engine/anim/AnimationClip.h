#pragma once

#include <functional>
#include <string>

#include "engine/anim/AnimPose.h"

namespace th {

/// A named procedural motion: a pose as a function of time over a fixed length.
class AnimationClip {
public:
    /// Pose at `seconds`, 0 <= seconds <= length.
    using PoseFunction = std::function<AnimPose(double seconds)>;

    /// `length` in seconds, > 0 (a non-positive or non-finite length is logged and replaced by 1 s).
    AnimationClip(std::string name, double length, PoseFunction pose);

    const std::string& Name() const { return name_; }
    double Length() const { return length_; }
    /// Pose at `seconds`, clamped into [0, length]; the neutral pose if the clip has no function.
    AnimPose Sample(double seconds) const;

private:
    std::string name_;
    double length_;
    PoseFunction pose_;
};

}  // namespace th
