#include "engine/physics/ShapeOverlap.h"

#include <algorithm>
#include <cmath>

namespace th {
namespace {

constexpr int kMaxIterations = 64;

glm::vec3 AxisOf(const PlacedShape& s) {
    glm::vec3 a(0.0f);
    a[s.desc.axis] = 1.0f;
    return s.rotation * a;
}

// Spheres and capsules are a core (a point, a segment) grown by their radius; boxes and cylinders are
// their own core.
float Margin(const ShapeDesc& d) {
    return d.kind == ShapeKind::Sphere || d.kind == ShapeKind::Capsule ? d.radius : 0.0f;
}

// The point of the shape's core farthest along `d` (world).
glm::vec3 CoreSupport(const PlacedShape& s, const glm::vec3& d) {
    const glm::vec3 l = glm::conjugate(s.rotation) * d;
    const ShapeDesc& k = s.desc;
    glm::vec3 p(0.0f);
    switch (k.kind) {
        case ShapeKind::Box:
            p = glm::vec3(l.x >= 0 ? k.halfExtents.x : -k.halfExtents.x,
                          l.y >= 0 ? k.halfExtents.y : -k.halfExtents.y,
                          l.z >= 0 ? k.halfExtents.z : -k.halfExtents.z);
            break;
        case ShapeKind::Sphere:
            break;
        case ShapeKind::Capsule:
            p[k.axis] = l[k.axis] >= 0 ? k.halfHeight : -k.halfHeight;
            break;
        case ShapeKind::Cylinder: {
            glm::vec3 radial = l;
            radial[k.axis] = 0.0f;
            const float len = glm::length(radial);
            if (len > 0.0f) {
                p = radial * (k.radius / len);
            }
            p[k.axis] = l[k.axis] >= 0 ? k.halfHeight : -k.halfHeight;
            break;
        }
    }
    return s.position + s.rotation * p;
}

// Squared distance between segments p0-p1 and q0-q1.
float SegmentDistanceSquared(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& q0,
                             const glm::vec3& q1) {
    const glm::vec3 d1 = p1 - p0;
    const glm::vec3 d2 = q1 - q0;
    const glm::vec3 r = p0 - q0;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= 1e-12f && e <= 1e-12f) {
        return glm::dot(r, r);
    }
    if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const glm::vec3 gap = (p0 + d1 * s) - (q0 + d2 * t);
    return glm::dot(gap, gap);
}

// The GJK simplex: up to four points of the Minkowski difference, reduced after each step to those that
// support the point closest to the origin.
struct Simplex {
    glm::vec3 w[4];
    int n = 0;

    void Keep(std::initializer_list<glm::vec3> points) {
        n = 0;
        for (const glm::vec3& p : points) {
            w[n++] = p;
        }
    }

    glm::vec3 ClosestOnSegment(const glm::vec3 a, const glm::vec3 b) {
        const glm::vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.0f ? -glm::dot(a, ab) / len2 : 0.0f;
        if (t <= 0.0f) {
            Keep({a});
            return a;
        }
        if (t >= 1.0f) {
            Keep({b});
            return b;
        }
        Keep({a, b});
        return a + ab * t;
    }

    // Closest point of triangle abc to the origin, by Voronoi regions.
    glm::vec3 ClosestOnTriangle(const glm::vec3 a, const glm::vec3 b, const glm::vec3 c) {
        const glm::vec3 ab = b - a;
        const glm::vec3 ac = c - a;
        const float d1 = -glm::dot(ab, a);
        const float d2 = -glm::dot(ac, a);
        if (d1 <= 0.0f && d2 <= 0.0f) {
            Keep({a});
            return a;
        }
        const float d3 = -glm::dot(ab, b);
        const float d4 = -glm::dot(ac, b);
        if (d3 >= 0.0f && d4 <= d3) {
            Keep({b});
            return b;
        }
        const float vc = d1 * d4 - d3 * d2;
        if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
            Keep({a, b});
            return a + ab * (d1 / (d1 - d3));
        }
        const float d5 = -glm::dot(ab, c);
        const float d6 = -glm::dot(ac, c);
        if (d6 >= 0.0f && d5 <= d6) {
            Keep({c});
            return c;
        }
        const float vb = d5 * d2 - d1 * d6;
        if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
            Keep({a, c});
            return a + ac * (d2 / (d2 - d6));
        }
        const float va = d3 * d6 - d5 * d4;
        if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
            Keep({b, c});
            return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
        }
        const float sum = va + vb + vc;
        if (!(sum > 0.0f)) {
            return ClosestOnSegment(a, glm::dot(ab, ab) >= glm::dot(ac, ac) ? b : c);
        }
        Keep({a, b, c});
        return a + ab * (vb / sum) + ac * (vc / sum);
    }

    // Closest point to the origin; with n == 4 left afterwards, the origin is inside.
    glm::vec3 Closest() {
        switch (n) {
            case 1:
                return w[0];
            case 2:
                return ClosestOnSegment(w[0], w[1]);
            case 3:
                return ClosestOnTriangle(w[0], w[1], w[2]);
            default:
                break;
        }
        const glm::vec3 p[4] = {w[0], w[1], w[2], w[3]};
        static constexpr int kFaces[4][4] = {{0, 1, 2, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {1, 3, 2, 0}};
        bool outside = false;
        float best = INFINITY;
        glm::vec3 closest(0.0f);
        Simplex kept;
        for (const auto& f : kFaces) {
            const glm::vec3 normal = glm::cross(p[f[1]] - p[f[0]], p[f[2]] - p[f[0]]);
            const float origin = glm::dot(-p[f[0]], normal);
            const float opposite = glm::dot(p[f[3]] - p[f[0]], normal);
            // A flat tetrahedron has no inside; every face is a candidate then.
            if (origin * opposite < 0.0f || opposite == 0.0f) {
                outside = true;
                Simplex face;
                const glm::vec3 q = face.ClosestOnTriangle(p[f[0]], p[f[1]], p[f[2]]);
                if (glm::dot(q, q) < best) {
                    best = glm::dot(q, q);
                    closest = q;
                    kept = face;
                }
            }
        }
        if (!outside) {
            return glm::vec3(0.0f);
        }
        *this = kept;
        return closest;
    }
};

// GJK distance between the two cores, stopped as soon as it is clear whether it is within `reach`.
bool CoresWithin(const PlacedShape& a, const PlacedShape& b, float reach) {
    auto support = [&](const glm::vec3& d) { return CoreSupport(a, d) - CoreSupport(b, -d); };
    Simplex s;
    glm::vec3 v = support(b.position - a.position);
    float lower = 0.0f;
    for (int i = 0; i < kMaxIterations; ++i) {
        const float length = glm::length(v);
        // A point of a - b this close to the origin means the shapes share points.
        if (length <= reach) {
            return true;
        }
        const glm::vec3 w = support(-v);
        // Every point p of a - b has dot(p, v) >= dot(w, v): the distance is at least this.
        lower = std::max(lower, glm::dot(w, v) / length);
        if (lower > reach) {
            return false;
        }
        // Converged: the distance is known to within the tolerance.
        const float tolerance = 1e-5f * std::max(1.0f, length);
        if (length - lower <= tolerance) {
            return length <= reach + tolerance;
        }
        s.w[s.n++] = w;
        v = s.Closest();
        if (s.n == 4) {
            return true;
        }
    }
    return glm::length(v) <= reach + 1e-4f;
}

}  // namespace

bool ShapesOverlap(const PlacedShape& a, const PlacedShape& b) {
    if (a.desc.kind == ShapeKind::Sphere) {
        return SphereTouches(b, a.position, a.desc.radius);
    }
    if (b.desc.kind == ShapeKind::Sphere) {
        return SphereTouches(a, b.position, b.desc.radius);
    }
    if (a.desc.kind == ShapeKind::Capsule && b.desc.kind == ShapeKind::Capsule) {
        const glm::vec3 ha = AxisOf(a) * a.desc.halfHeight;
        const glm::vec3 hb = AxisOf(b) * b.desc.halfHeight;
        const float r = a.desc.radius + b.desc.radius;
        return SegmentDistanceSquared(a.position - ha, a.position + ha, b.position - hb, b.position + hb) <=
               r * r;
    }
    // A body standing inside a zone is the common case, and its centre decides it at once.
    if (ContainsPoint(a, b.position) || ContainsPoint(b, a.position)) {
        return true;
    }
    return CoresWithin(a, b, Margin(a.desc) + Margin(b.desc));
}

}  // namespace th
