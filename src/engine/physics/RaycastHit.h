#pragma once

#include <glm/glm.hpp>

namespace th {

class Collider;

/// One collider a ray entered.
struct RaycastHit {
    Collider* collider = nullptr;  ///< Valid until the collider is destroyed; hold a `Ref` to keep it.
    glm::vec3 point{0.0f};         ///< World point where the ray enters the shape (metres).
    glm::vec3 normal{0.0f};        ///< Unit outward surface normal there.
    float distance = 0.0f;         ///< Metres from the ray's origin, in [0, maxDistance].
};

}  // namespace th
