#include "engine/tween/ShakeTrack.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include <glm/gtc/quaternion.hpp>

#include "engine/tween/Interpolate.h"

namespace th {
namespace {

// Draws are built from the generator's raw 32-bit output, which the standard fixes, rather than from
// std::uniform_*_distribution, whose results differ between standard libraries: the same seed gives
// the same shake on every platform.
float Uniform01(std::mt19937& rng) {
    return static_cast<float>(rng() >> 8) * (1.0f / 16777216.0f);
}

glm::vec3 RandomUnit(std::mt19937& rng) {
    const float z = 2.0f * Uniform01(rng) - 1.0f;
    const float phi = 2.0f * std::numbers::pi_v<float> * Uniform01(rng);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

// Keeps the components of the axes that shake and makes the result a unit vector; zero if too little
// of `v` lies on those axes.
glm::vec3 OnAxes(const glm::vec3& v, const glm::vec3& axes) {
    const glm::vec3 kept = v * axes;
    const float len = glm::length(kept);
    return len > 1e-3f ? kept / len : glm::vec3(0.0f);
}

}  // namespace

ShakeTrack::ShakeTrack(Node& node, double durationSeconds, const ShakeSettings& settings, uint32_t seed)
    : node_(&node) {
    const glm::vec3 axes{settings.strength.x != 0.0f ? 1.0f : 0.0f, settings.strength.y != 0.0f ? 1.0f : 0.0f,
                         settings.strength.z != 0.0f ? 1.0f : 0.0f};
    const int turns = std::max(1, static_cast<int>(std::lround(settings.vibrato * durationSeconds)));
    std::mt19937 rng(seed);

    path_.reserve(static_cast<size_t>(turns) + 2);
    path_.push_back(glm::vec3(0.0f));
    glm::vec3 dir = OnAxes(RandomUnit(rng), axes);
    if (dir == glm::vec3(0.0f)) {
        dir = OnAxes(axes, axes);
    }
    for (int i = 1; i <= turns; ++i) {
        if (i > 1) {
            // Turn the reverse of the last direction about a random axis across it.
            glm::vec3 across = glm::cross(dir, RandomUnit(rng));
            if (glm::length(across) < 1e-3f) {
                across = glm::cross(dir, std::fabs(dir.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
            }
            const float angle = glm::radians((2.0f * Uniform01(rng) - 1.0f) * settings.randomness);
            const glm::vec3 next = OnAxes(glm::angleAxis(angle, glm::normalize(across)) * -dir, axes);
            dir = next == glm::vec3(0.0f) ? -dir : next;
        }
        const float fade =
            settings.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(turns + 1) : 1.0f;
        path_.push_back(dir * settings.strength * fade);
    }
    path_.push_back(glm::vec3(0.0f));
}

void ShakeTrack::Capture() {
    if (Node* node = node_.Get()) {
        start_ = node->GetTransform().LocalPosition();
    }
}

void ShakeTrack::Apply(float eased, float) {
    Node* node = node_.Get();
    if (!node) {
        return;
    }
    const float legs = static_cast<float>(path_.size() - 1);
    const float along = std::clamp(eased, 0.0f, 1.0f) * legs;
    const size_t leg = std::min(static_cast<size_t>(along), path_.size() - 2);
    const float within = along - static_cast<float>(leg);
    node->GetTransform().SetLocalPosition(start_ + Interpolate(path_[leg], path_[leg + 1], within));
}

}  // namespace th
