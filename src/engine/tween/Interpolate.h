#pragma once

#include <glm/glm.hpp>

#include "engine/core/Color.h"

namespace th {

// a (1 - t) + b t rather than a + (b - a) t: exact at both ends, so a finished tween holds its exact
// end value. `t` is not clamped (Back and Elastic eases overshoot on purpose).
inline float Interpolate(float a, float b, float t) {
    return a * (1.0f - t) + b * t;
}

inline glm::vec3 Interpolate(const glm::vec3& a, const glm::vec3& b, float t) {
    return a * (1.0f - t) + b * t;
}

inline Color Interpolate(const Color& a, const Color& b, float t) {
    return {Interpolate(a.r, b.r, t), Interpolate(a.g, b.g, t), Interpolate(a.b, b.b, t),
            Interpolate(a.a, b.a, t)};
}

}  // namespace th
