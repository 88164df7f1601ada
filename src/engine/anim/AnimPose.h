#pragma once

namespace th {

/// The body pose of a small humanoid at one instant, as the renderer draws it. Angles in degrees,
/// positive forward (arm or leg swung ahead of the body, torso leaning forward); `bodyHeight` in metres
/// above the standing height (negative: crouched or lying).
struct AnimPose {
    float torsoPitch = 0.0f;
    float leftArm = 0.0f;
    float rightArm = 0.0f;
    float leftLeg = 0.0f;
    float rightLeg = 0.0f;
    float bodyHeight = 0.0f;

    /// `a` at t = 0, `b` at t = 1, straight in between.
    static AnimPose Lerp(const AnimPose& a, const AnimPose& b, float t) {
        auto mix = [t](float x, float y) { return x + (y - x) * t; };
        return {mix(a.torsoPitch, b.torsoPitch), mix(a.leftArm, b.leftArm),
                mix(a.rightArm, b.rightArm),     mix(a.leftLeg, b.leftLeg),
                mix(a.rightLeg, b.rightLeg),     mix(a.bodyHeight, b.bodyHeight)};
    }
};

}  // namespace th
