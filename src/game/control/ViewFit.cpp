#include "game/control/ViewFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {
namespace {

/// Across one picture axis, with the camera moved `dz` along its view: the interval of moves across
/// that axis that keep every point between the picture fractions `low` and `high` (as -1..1 of the
/// half picture, `half` the tangent of the half angle). Empty when `from` > `to`.
struct Span {
    float from = -std::numeric_limits<float>::infinity();
    float to = std::numeric_limits<float>::infinity();
    bool Empty() const { return from > to; }
    float Middle() const { return (from + to) * 0.5f; }
};

Span Across(const std::vector<glm::vec3>& local, int axis, float dz, float half, float low, float high) {
    Span span;
    for (const glm::vec3& q : local) {
        const float depth = q.z - dz;
        // (q - d) / (half * depth) within [low, high]  <=>  q - high*half*depth <= d <= q - low*half*depth
        span.from = std::max(span.from, q[axis] - high * half * depth);
        span.to = std::min(span.to, q[axis] - low * half * depth);
    }
    return span;
}

}  // namespace

bool ViewFit::Fits(const std::vector<glm::vec3>& points, const Lens& lens, const Safe& safe,
                   const glm::vec3& position) {
    const glm::quat toLocal = glm::conjugate(lens.rotation);
    const float halfHeight = std::tan(glm::radians(lens.fieldOfViewDegrees) * 0.5f);
    const float halfWidth = halfHeight * lens.aspect;
    for (const glm::vec3& p : points) {
        const glm::vec3 q = toLocal * (p - position);
        if (q.z <= lens.nearClip) {
            return false;
        }
        const float x = 0.5f + 0.5f * q.x / (halfWidth * q.z);
        const float y = 0.5f + 0.5f * q.y / (halfHeight * q.z);
        // A tight fit puts the outermost points on the edges; rounding must not call that a miss.
        constexpr float kTolerance = 0.002f;
        if (x < safe.left - kTolerance || x > safe.right + kTolerance || y < safe.bottom - kTolerance ||
            y > safe.top + kTolerance) {
            return false;
        }
    }
    return true;
}

glm::vec3 ViewFit::Solve(const std::vector<glm::vec3>& points, const Lens& lens, const Safe& safe,
                         const glm::vec3& anchor, float nearest, float farthest, float above) {
    if (points.empty()) {
        return anchor;
    }
    const glm::quat toLocal = glm::conjugate(lens.rotation);
    std::vector<glm::vec3> local;
    local.reserve(points.size());
    float closest = std::numeric_limits<float>::infinity();
    for (const glm::vec3& p : points) {
        local.push_back(toLocal * (p - anchor));
        closest = std::min(closest, local.back().z);
    }
    const float halfHeight = std::tan(glm::radians(lens.fieldOfViewDegrees) * 0.5f);
    const float halfWidth = halfHeight * lens.aspect;
    const float left = safe.left * 2.0f - 1.0f, right = safe.right * 2.0f - 1.0f;
    const float bottom = safe.bottom * 2.0f - 1.0f, top = safe.top * 2.0f - 1.0f;
    // Every point stays a little beyond the near plane.
    const float forwardLimit = std::min(nearest, closest - lens.nearClip - 0.1f);
    const auto fits = [&](float dz) {
        return !Across(local, 0, dz, halfWidth, left, right).Empty() &&
               !Across(local, 1, dz, halfHeight, bottom, top).Empty();
    };
    // Moving back along the view only widens both spans, so the nearest fit is found by halving.
    float far = -farthest, near = std::max(forwardLimit, far);
    float dz = far;
    if (fits(near)) {
        dz = near;
    } else if (fits(far)) {
        for (int i = 0; i < 32; ++i) {
            const float mid = (far + near) * 0.5f;
            (fits(mid) ? far : near) = mid;
        }
        dz = far;
    }
    // Across the view the points are centred; up and down, the share `above` of the spare room goes
    // above them (moving the camera up lowers them in the picture).
    const Span upDown = Across(local, 1, dz, halfHeight, bottom, top);
    const float up = upDown.Empty() ? upDown.Middle()
                                    : upDown.from + (upDown.to - upDown.from) * std::clamp(above, 0.0f, 1.0f);
    const glm::vec3 move(Across(local, 0, dz, halfWidth, left, right).Middle(), up, dz);
    return anchor + lens.rotation * move;
}

}  // namespace game
