/*
 * Computes humanoid poses as functions of the time `t` in seconds and pairs each function with a
 * name and a length in a shared clip. Motions with a beginning and an end divide `t` by their
 * duration and shape the result with `Smooth` or `Bump`; cyclic ones use a sine. The functions
 * keep no state, so times can be sampled in any order.
 */
#include "engine/anim/BuiltinAnimationClips.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace th {
namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

/// 0 at u <= 0, 1 at u >= 1, smooth in between.
float Smooth(double u) {
    u = std::clamp(u, 0.0, 1.0);
    // The slope is zero at both ends, so a motion starts and stops without a jerk: u = 0.25 gives
    // 0.0625 * 2.5, about 0.156.
    return static_cast<float>(u * u * (3.0 - 2.0 * u));
}

/// 0 at both ends, 1 in the middle: the envelope of a there-and-back motion over [0, 1].
float Bump(double u) {
    // The clamp keeps the sine from going negative past the ends: u = 1.5 gives 0, not -1.
    return static_cast<float>(std::sin(std::numbers::pi * std::clamp(u, 0.0, 1.0)));
}

AnimPose Idle(double t) {
    const float breath = static_cast<float>(std::sin(kTau * t / 2.0));
    AnimPose p;
    p.bodyHeight = 0.01f * breath;
    p.leftArm = 3.0f * breath;
    p.rightArm = 3.0f * breath;
    return p;
}

AnimPose Run(double t) {
    const float stride = static_cast<float>(std::sin(kTau * t / 0.6));
    AnimPose p;
    p.torsoPitch = 10.0f;
    p.leftLeg = 35.0f * stride;
    p.rightLeg = -35.0f * stride;
    p.leftArm = -30.0f * stride;
    p.rightArm = 30.0f * stride;
    // `abs` raises the body twice per cycle, once for each leg's swing forward.
    p.bodyHeight = 0.03f * std::abs(stride);
    return p;
}

AnimPose Crouch(double t) {
    const float down = Smooth(t / 0.3);
    AnimPose p;
    p.torsoPitch = 25.0f * down;
    p.leftLeg = p.rightLeg = 40.0f * down;
    p.leftArm = p.rightArm = -35.0f * down;
    p.bodyHeight = -0.15f * down;
    return p;
}

// The height is -0.1 at both ends and 0 from u = 0.15 to 0.85, since each squat term is clamped
// outside its own part.
AnimPose Hop(double t) {
    const double u = t / 0.5;
    const float air = Bump(u);
    AnimPose p;
    p.leftLeg = p.rightLeg = 45.0f * air;
    p.leftArm = p.rightArm = 70.0f * air;
    p.torsoPitch = 10.0f * air;
    // Take-off squat and landing squat at the ends of the clip.
    p.bodyHeight = -0.1f * (1.0f - Smooth(u / 0.15)) - 0.1f * Smooth((u - 0.85) / 0.15);
    return p;
}

AnimPose Punch(double t) {
    const double u = t / 0.5;
    // Both branches reach 1 at u = 0.4, so the arm does not jump: 0.2 s out from -20 to 90, then
    // 0.3 s back.
    const float thrust = u < 0.4 ? Smooth(u / 0.4) : 1.0f - Smooth((u - 0.4) / 0.6);
    AnimPose p;
    p.rightArm = -20.0f + 110.0f * thrust;
    p.leftArm = -20.0f;
    p.torsoPitch = 12.0f * thrust;
    return p;
}

AnimPose Kick(double t) {
    const double u = t / 0.6;
    const float lift = u < 0.5 ? Smooth(u / 0.5) : 1.0f - Smooth((u - 0.5) / 0.5);
    AnimPose p;
    p.rightLeg = 80.0f * lift;
    p.torsoPitch = -15.0f * lift;
    p.leftArm = p.rightArm = -40.0f * lift;
    return p;
}

AnimPose Cheer(double t) {
    // One wave takes 0.5 s, so the 1 s clip holds two whole ones.
    const float wave = static_cast<float>(std::sin(kTau * t * 2.0));
    AnimPose p;
    p.leftArm = 160.0f + 15.0f * wave;
    p.rightArm = 160.0f - 15.0f * wave;
    p.bodyHeight = 0.05f * std::abs(wave);
    return p;
}

AnimPose Fall(double t) {
    const float down = Smooth(t / 0.8);
    AnimPose p;
    p.torsoPitch = -90.0f * down;
    p.leftArm = p.rightArm = 60.0f * down;
    p.leftLeg = p.rightLeg = 20.0f * down;
    p.bodyHeight = -0.5f * down;
    return p;
}

}  // namespace

// Each length must match the timing inside its function; a "run" length other than a multiple of
// 0.6 would end in mid-stride.
std::vector<std::shared_ptr<const AnimationClip>> BuiltinAnimationClips() {
    return {
        std::make_shared<const AnimationClip>("idle", 2.0, Idle),
        std::make_shared<const AnimationClip>("run", 0.6, Run),
        std::make_shared<const AnimationClip>("crouch", 0.3, Crouch),
        std::make_shared<const AnimationClip>("hop", 0.5, Hop),
        std::make_shared<const AnimationClip>("punch", 0.5, Punch),
        std::make_shared<const AnimationClip>("kick", 0.6, Kick),
        std::make_shared<const AnimationClip>("cheer", 1.0, Cheer),
        std::make_shared<const AnimationClip>("fall", 0.8, Fall),
    };
}

}  // namespace th
