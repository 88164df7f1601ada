#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace th {

/// Axis conventions of the engine: +X right, +Y up, +Z forward. Euler angles are in degrees and apply
/// Z first, then X, then Y (roll, pitch, yaw), so a yaw of +90 turns forward (+Z) to the right (+X).
inline constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};

glm::quat QuatFromEuler(const glm::vec3& degrees);
/// Inverse of `QuatFromEuler`; each angle in [0, 360).
glm::vec3 EulerFromQuat(const glm::quat& q);
/// Rotation that turns +Z to `forward` with +Y as close to `up` as possible; identity for a zero vector.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = kUp);
/// Angle in degrees between two vectors, in [0, 180]; 0 when either is zero.
float AngleBetween(const glm::vec3& a, const glm::vec3& b);
/// Wraps degrees to [0, 360).
float Repeat360(float degrees);
bool IsFinite(const glm::vec3& v);

}  // namespace th
