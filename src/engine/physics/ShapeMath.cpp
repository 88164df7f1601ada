/*
 * Answers scale, contact, containment and ray queries for boxes, spheres, capsules and cylinders
 * in closed form. Each world-space query first subtracts the shape's position and applies the
 * conjugate of its rotation, so the helpers only see shapes centred on the origin and aligned to
 * the axes. RayHits turns away origins inside the solid, lets a helper for the shape's kind find
 * the entry, then applies the distance limit and turns the normal back to world space. The helpers
 * share no state, and what they put in their reference parameters counts only when they return
 * true.
 */
#include "engine/physics/ShapeMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace th {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Direction components below this are treated as parallel to a face or axis, where 1/d would overflow.
constexpr float kParallel = 1e-12f;

glm::vec3 AxisUnit(int axis) {
    glm::vec3 a(0.0f);
    a[axis] = 1.0f;
    return a;
}

glm::vec3 WithoutAxis(glm::vec3 v, int axis) {
    v[axis] = 0.0f;
    return v;
}

// Smallest t >= 0 where o + t d enters the sphere of radius r at the origin; the origin must lie outside.
bool RaySphere(const glm::vec3& o, const glm::vec3& d, float r, float& t) {
    // With d of unit length the quadratic is t² + 2bt + c = 0, with roots -b ± sqrt(b² - c). For o
    // = (-3, 0, 0), d = +X and r = 1: b = -3, c = 8, disc = 1, so hit = 3 - 1 = 2.
    const float b = glm::dot(o, d);
    const float c = glm::dot(o, o) - r * r;
    const float disc = b * b - c;
    if (disc < 0.0f) {
        return false;
    }
    const float hit = -b - std::sqrt(disc);
    // From outside, both roots have the same sign, so a negative near root puts the whole sphere
    // behind the ray.
    if (hit < 0.0f) {
        return false;
    }
    t = hit;
    return true;
}

// Smallest t >= 0 where o + t d meets the side of the infinite cylinder of radius r around `axis`,
// from outside.
bool RayCylinderSide(const glm::vec3& o, const glm::vec3& d, int axis, float r, float& t) {
    const glm::vec3 op = WithoutAxis(o, axis);
    const glm::vec3 dp = WithoutAxis(d, axis);
    const float a = glm::dot(dp, dp);
    // a is a squared length, so the cutoff is a cross-axis component of about 1e-6. Such a ray can
    // still enter through a cap or an end sphere, which the callers test separately.
    if (a < kParallel) {
        return false;
    }
    const float b = glm::dot(op, dp);
    const float c = glm::dot(op, op) - r * r;
    const float disc = b * b - a * c;
    if (disc < 0.0f) {
        return false;
    }
    const float hit = (-b - std::sqrt(disc)) / a;
    // An origin within the infinite cylinder but past the shape's ends also lands here, with its
    // near root behind it.
    if (hit < 0.0f) {
        return false;
    }
    t = hit;
    return true;
}

// The comparisons are strict, so a ray that starts exactly on the surface is not rejected by
// RayHits and can hit at distance 0.
bool InsideShape(const ShapeDesc& s, const glm::vec3& p) {
    switch (s.kind) {
        case ShapeKind::Sphere:
            return glm::dot(p, p) < s.radius * s.radius;
        case ShapeKind::Box:
            return std::abs(p.x) < s.halfExtents.x && std::abs(p.y) < s.halfExtents.y &&
                   std::abs(p.z) < s.halfExtents.z;
        case ShapeKind::Capsule: {
            const glm::vec3 q = p - AxisUnit(s.axis) * std::clamp(p[s.axis], -s.halfHeight, s.halfHeight);
            return glm::dot(q, q) < s.radius * s.radius;
        }
        case ShapeKind::Cylinder: {
            const glm::vec3 q = WithoutAxis(p, s.axis);
            return std::abs(p[s.axis]) < s.halfHeight && glm::dot(q, q) < s.radius * s.radius;
        }
    }
    return false;
}

// Intersects the ray's intervals between the three pairs of faces: the latest entry is tmin, the
// earliest exit tmax. For h = (1, 1, 1), o = (-3, 0.5, 0) and d = +X, the X pair gives 2 to 4 and
// the other axes are parallel and in range, so t = 2 and n = -X.
bool RayBox(const glm::vec3& h, const glm::vec3& o, const glm::vec3& d, float& t, glm::vec3& n) {
    float tmin = -kInf;
    float tmax = kInf;
    int entryAxis = -1;
    float entrySign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < kParallel) {
            if (o[i] < -h[i] || o[i] > h[i]) {
                return false;
            }
            continue;
        }
        const float inv = 1.0f / d[i];
        float t1 = (-h[i] - o[i]) * inv;
        float t2 = (h[i] - o[i]) * inv;
        // Entering through the face the ray travels toward: -X face when going +X, and so on.
        float sign = -1.0f;
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0f;
        }
        if (t1 > tmin) {
            tmin = t1;
            entryAxis = i;
            entrySign = sign;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) {
            return false;
        }
    }
    // A negative tmin means the line entered the box behind the origin, so no entry lies ahead.
    if (entryAxis < 0 || tmin < 0.0f) {
        return false;
    }
    t = tmin;
    n = AxisUnit(entryAxis) * entrySign;
    return true;
}

bool RayCapsule(const ShapeDesc& s, const glm::vec3& o, const glm::vec3& d, float& t, glm::vec3& n) {
    // The capsule is the union of a side cylinder and two end spheres; the origin is outside all three,
    // so the first entry into the union is the earliest entry into any of them.
    const glm::vec3 axis = AxisUnit(s.axis);
    float best = kInf;
    float hit = 0.0f;
    if (RayCylinderSide(o, d, s.axis, s.radius, hit)) {
        const glm::vec3 p = o + d * hit;
        // Past the cap centres the infinite cylinder is no longer the capsule's surface; the end
        // spheres decide there.
        if (std::abs(p[s.axis]) <= s.halfHeight) {
            best = hit;
            n = WithoutAxis(p, s.axis) / s.radius;
        }
    }
    for (float end : {-s.halfHeight, s.halfHeight}) {
        const glm::vec3 c = axis * end;
        if (RaySphere(o - c, d, s.radius, hit) && hit < best) {
            best = hit;
            n = (o + d * hit - c) / s.radius;
        }
    }
    if (best == kInf) {
        return false;
    }
    t = best;
    return true;
}

bool RayCylinder(const ShapeDesc& s, const glm::vec3& o, const glm::vec3& d, float& t, glm::vec3& n) {
    float best = kInf;
    float hit = 0.0f;
    if (RayCylinderSide(o, d, s.axis, s.radius, hit)) {
        const glm::vec3 p = o + d * hit;
        if (std::abs(p[s.axis]) <= s.halfHeight) {
            best = hit;
            n = WithoutAxis(p, s.axis) / s.radius;
        }
    }
    // Both cap planes are tried and the nearer hit within the disc wins, whatever the order. With
    // radius 1, halfHeight 2, axis Y, o = (0, 5, 0) and d = -Y, the lower cap gives 7 first, then
    // the upper one replaces it with 3.
    if (std::abs(d[s.axis]) >= kParallel) {
        for (float side : {-1.0f, 1.0f}) {
            hit = (side * s.halfHeight - o[s.axis]) / d[s.axis];
            if (hit < 0.0f || hit >= best) {
                continue;
            }
            const glm::vec3 q = WithoutAxis(o + d * hit, s.axis);
            if (glm::dot(q, q) <= s.radius * s.radius) {
                best = hit;
                n = AxisUnit(s.axis) * side;
            }
        }
    }
    if (best == kInf) {
        return false;
    }
    t = best;
    return true;
}

}  // namespace

ShapeDesc ScaleShape(const ShapeDesc& local, const glm::vec3& scale) {
    // Keeps radii above zero, since the ray helpers divide by them to get the normal.
    constexpr float kMinLength = 1e-4f;
    const glm::vec3 s = glm::abs(scale);
    ShapeDesc out = local;
    switch (local.kind) {
        case ShapeKind::Box:
            out.halfExtents = glm::max(local.halfExtents * s, glm::vec3(kMinLength));
            break;
        case ShapeKind::Sphere:
            out.radius = std::max(local.radius * std::max({s.x, s.y, s.z}), kMinLength);
            break;
        case ShapeKind::Capsule:
        case ShapeKind::Cylinder: {
            const int a = local.axis;
            const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
            out.radius = std::max(local.radius * across, kMinLength);
            if (local.kind == ShapeKind::Capsule) {
                // The tips scale with the axis factor; the segment is what remains between the caps.
                const float halfLength = (local.halfHeight + local.radius) * s[a];
                // With halfHeight 1, radius 0.5, axis Y and scale (2, 1, 1), the radius becomes 1
                // and halfLength 1.5, leaving 0.5. At scale (4, 1, 1) the radius is 2, the
                // difference is negative, and the capsule becomes a sphere.
                out.halfHeight = std::max(halfLength - out.radius, 0.0f);
            } else {
                out.halfHeight = std::max(local.halfHeight * s[a], kMinLength);
            }
            break;
        }
    }
    return out;
}

bool SphereTouches(const PlacedShape& shape, const glm::vec3& centre, float radius) {
    const ShapeDesc& s = shape.desc;
    // The conjugate undoes the rotation only when the quaternion has unit length.
    const glm::vec3 p = glm::conjugate(shape.rotation) * (centre - shape.position);
    switch (s.kind) {
        case ShapeKind::Sphere: {
            const float r = s.radius + radius;
            return glm::dot(p, p) <= r * r;
        }
        case ShapeKind::Box: {
            // Clamping gives the box's nearest point to p; for a centre inside the box that is p
            // itself, so q is zero.
            const glm::vec3 q = p - glm::clamp(p, -s.halfExtents, s.halfExtents);
            return glm::dot(q, q) <= radius * radius;
        }
        case ShapeKind::Capsule: {
            const glm::vec3 q = p - AxisUnit(s.axis) * std::clamp(p[s.axis], -s.halfHeight, s.halfHeight);
            const float r = s.radius + radius;
            return glm::dot(q, q) <= r * r;
        }
        case ShapeKind::Cylinder: {
            const float radial = glm::length(WithoutAxis(p, s.axis));
            // The excess beyond the side and beyond the cap are the legs of a right triangle. With
            // radius 1, halfHeight 2 and p = (4, 6, 0) around Y, dr = 3 and dh = 4, a distance of
            // 5.
            const float dr = std::max(radial - s.radius, 0.0f);
            const float dh = std::max(std::abs(p[s.axis]) - s.halfHeight, 0.0f);
            return dr * dr + dh * dh <= radius * radius;
        }
    }
    return false;
}

bool ContainsPoint(const PlacedShape& shape, const glm::vec3& point) {
    return InsideShape(shape.desc, glm::conjugate(shape.rotation) * (point - shape.position));
}

bool RayHits(const PlacedShape& shape, const glm::vec3& origin, const glm::vec3& unitDirection,
             float maxDistance, float& distance, glm::vec3& normal) {
    const glm::quat inv = glm::conjugate(shape.rotation);
    const glm::vec3 o = inv * (origin - shape.position);
    const glm::vec3 d = inv * unitDirection;
    const ShapeDesc& s = shape.desc;
    // Must come before the helpers, which assume an outside origin. From inside one end sphere of
    // a capsule, RayCapsule could otherwise report the other end's sphere, at a point within the
    // solid.
    if (InsideShape(s, o)) {
        return false;
    }
    float t = 0.0f;
    glm::vec3 n(0.0f);
    bool hit = false;
    switch (s.kind) {
        case ShapeKind::Sphere:
            hit = RaySphere(o, d, s.radius, t);
            if (hit) {
                n = (o + d * t) / s.radius;
            }
            break;
        case ShapeKind::Box:
            hit = RayBox(s.halfExtents, o, d, t, n);
            break;
        case ShapeKind::Capsule:
            hit = RayCapsule(s, o, d, t, n);
            break;
        case ShapeKind::Cylinder:
            hit = RayCylinder(s, o, d, t, n);
            break;
    }
    // On a miss, distance and normal are left untouched. Rotation keeps lengths, so t is already
    // the world distance.
    if (!hit || t > maxDistance) {
        return false;
    }
    distance = t;
    normal = glm::normalize(shape.rotation * n);
    return true;
}

}  // namespace th
