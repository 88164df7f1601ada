#include "engine/render/FigureMotion.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/anim/AnimHash.h"
#include "engine/anim/Animator.h"

namespace th {
namespace {

constexpr int kIdleState = AnimHash("Idle");
constexpr int kMoveState = AnimHash("Move");
/// Seconds of one idle bounce.
constexpr float kIdlePeriod = 0.9f;

bool Free(int nameHash) {
    return nameHash == kIdleState || nameHash == kMoveState;
}

}  // namespace

AnimPose FigureMotion::Idle(float cycle) {
    // At play zoom a soldier is some 20 pixels tall, about 3 cm a pixel: the bounce lifts it 2 cm and
    // rocks it 6 degrees, the arms swing 14 degrees, enough to be seen.
    const float s = std::sin(glm::two_pi<float>() * cycle);
    AnimPose p;
    p.bodyHeight = 0.02f * (0.5f + 0.5f * s);
    p.torsoPitch = 6.0f * s;
    p.leftArm = 14.0f * s;
    p.rightArm = -14.0f * s;
    return p;
}

AnimPose FigureMotion::Walk(float stride) {
    const float s = std::sin(glm::two_pi<float>() * stride);
    AnimPose p;
    p.torsoPitch = 12.0f;
    p.leftLeg = 45.0f * s;
    p.rightLeg = -45.0f * s;
    p.leftArm = -40.0f * s;
    p.rightArm = 40.0f * s;
    // Up on each step: twice a cycle.
    p.bodyHeight = 0.04f * std::abs(s);
    return p;
}

AnimPose FigureMotion::Pose(const Animator* animator, glm::vec3 feet, float time,
                            Renderer::DrawnMotion& memo) {
    const float dt = time - memo.time;
    const glm::vec2 moved(feet.x - memo.position.x, feet.z - memo.position.z);
    const float distance = glm::length(moved);
    if (memo.time < 0.0f || dt < 0.0f || dt > 0.5f || distance > 2.0f) {
        if (memo.time < 0.0f) {
            // Where a figure is first seen sets its idle phase: neighbours start out of step.
            memo.phase = std::fmod(std::abs(feet.x * 3.17f + feet.z * 5.31f), 1.0f);
        }
        memo.speed = 0.0f;
        memo.position = feet;
        memo.time = time;
    } else if (dt > 0.0f) {
        // Smoothed over about a tenth of a second, so one uneven frame does not stop the legs.
        const float blend = 1.0f - std::exp(-dt * 10.0f);
        memo.speed += (distance / dt - memo.speed) * blend;
        memo.stride = std::fmod(memo.stride + distance / kStrideLength, 1024.0f);
        memo.position = feet;
        memo.time = time;
    }
    if (animator) {
        const int current = animator->GetCurrentStateInfo(0).nameHash;
        const AnimatorStateInfo next = animator->GetNextStateInfo(0);
        if (!Free(current) || (next.length > 0.0 && !Free(next.nameHash))) {
            return animator->CurrentPose();
        }
    }
    const float walk = glm::smoothstep(0.15f, 0.7f, memo.speed);
    const AnimPose idle = Idle(time / kIdlePeriod + memo.phase);
    return walk <= 0.0f ? idle : AnimPose::Lerp(idle, Walk(memo.stride), walk);
}

}  // namespace th
