/*
 * Converts between Euler angles in degrees, quaternions and directions, and wraps and measures
 * angles. QuatFromEuler fixes the rotation order and EulerFromQuat reads the angles back from the
 * matrix of that same product, so the two must change together. The functions keep no state.
 */
#include "engine/core/MathUtil.h"

#include <cmath>

namespace th {

glm::quat QuatFromEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, kRight);
    const glm::quat qy = glm::angleAxis(r.y, kUp);
    const glm::quat qz = glm::angleAxis(r.z, kForward);
    return qy * qx * qz;
}

float Repeat360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) {
        // fmod keeps the sign of its input: -30 stays -30 and becomes 330 here. A tiny negative
        // such as -1e-9 rounds to exactly 360 in float, which the next test turns into 0.
        d += 360.0f;
    }
    if (d >= 360.0f) {
        d -= 360.0f;
    }
    return d;
}

glm::vec3 EulerFromQuat(const glm::quat& qIn) {
    const glm::quat q = glm::normalize(qIn);
    const glm::mat3 m = glm::mat3_cast(q);
    // For R = Ry * Rx * Rz the element (row 1, column 2) is -sin(x).
    const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y = 0.0f;
    float z = 0.0f;
    // Near a pitch of 90 degrees either way (from about 89.2) the cosine shared by both atan2
    // calls nears zero, so yaw and roll can't be told apart.
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold roll into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Repeat360(glm::degrees(x)), Repeat360(glm::degrees(y)), Repeat360(glm::degrees(z))};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) {
        return glm::quat(1, 0, 0, 0);
    }
    const glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // up is parallel to forward, or zero. kRight serves when forward is nearly vertical, where
        // kUp would fail too.
        r = glm::cross(std::fabs(f.y) < 0.99f ? kUp : kRight, f);
    }
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float AngleBetween(const glm::vec3& a, const glm::vec3& b) {
    const float la = glm::length(a);
    const float lb = glm::length(b);
    if (la < 1e-12f || lb < 1e-12f) {
        return 0.0f;
    }
    // Rounding can push the quotient just past 1, where acos returns NaN.
    const float c = glm::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

bool IsFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace th
