/*
 * Builds ready-made triangle shapes on the CPU, picked by name or called directly. A builder fills
 * an empty mesh with vertices and with indices into them and returns it by value, so calls share
 * no state. The cube and the gem repeat a corner for each face that meets there, because a vertex
 * holds a single normal; the sphere, capsule and ball share vertices between triangles so that
 * shading runs smoothly across edges. Sphere and capsule come from one stretched-sphere builder.
 * The bounds are read from the vertices themselves, so they also hold for a mesh filled by hand.
 */
#include "engine/render/MeshData.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace th {
namespace {

// The corners must run round the quad's edge, since it is cut along the diagonal from a to c. The
// normal is stored as given, not worked out, so it has to agree with the corners: the calls here
// order them so that cross(b - a, c - a) points along n.
void AddQuad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    // Read before the pushes, so it is the index of a. With 4 vertices already present, the six
    // indices become 4, 5, 6, 4, 6, 7.
    const auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n});
    m.vertices.push_back({b, n});
    m.vertices.push_back({c, n});
    m.vertices.push_back({d, n});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

/// A sphere of radius 0.5 whose upper half is lifted by `halfStretch` and lower half lowered by as much:
/// 0 is a sphere, 0.5 a capsule 2 tall.
MeshData StretchedSphere(int rings, int segments, float halfStretch) {
    MeshData m;
    // Fewer than 2 rings or 3 segments would enclose no volume, and 0 would divide by zero below.
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    // The band between the two rings next to the equator is the straight part of a capsule.
    for (int r = 0; r <= rings; ++r) {
        const float phi = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        const float y = 0.5f * std::cos(phi);
        const float radius = 0.5f * std::sin(phi);
        // A ring on the equator goes with the upper half: of 12 rings, ring 6 is raised and ring 7
        // is the first lowered. The normals leave the lift out, since moving a half does not turn
        // its surface.
        const float lift = (r * 2 <= rings) ? halfStretch : -halfStretch;
        // One vertex more than there are segments: the last lands on the first again, so the index
        // loop can use a + 1 without wrapping round.
        for (int s = 0; s <= segments; ++s) {
            const float theta = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi),
                              std::sin(phi) * std::sin(theta));
            m.vertices.push_back(
                {glm::vec3(radius * std::cos(theta), y + lift, radius * std::sin(theta)), n});
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            const uint32_t a = r * row + s;
            const uint32_t b = a + row;
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return m;
}

}  // namespace

// Names must match exactly, case included. The gem, ball and grid have no name here and are
// reached only through their own functions.
MeshData MeshData::Builtin(std::string_view name) {
    if (name == "cube") {
        return Cube();
    }
    if (name == "cylinder") {
        return Cylinder();
    }
    if (name == "sphere") {
        return Sphere();
    }
    if (name == "capsule") {
        return Capsule();
    }
    if (name == "plane") {
        return Plane();
    }
    return {};
}

MeshData MeshData::Cube() {
    MeshData m;
    const float h = 0.5f;
    AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    AddQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    AddQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    AddQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
    return m;
}

MeshData MeshData::Cylinder(int segments) {
    MeshData m;
    segments = std::max(segments, 3);
    const float r = 0.5f;
    // Each segment adds 10 vertices and 4 triangles, so the default 24 segments give 240 and 96.
    // The next segment's p0 uses the same angle as this one's p1, which keeps the sides joined.
    for (int s = 0; s < segments; ++s) {
        const float t0 = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
        const float t1 = glm::two_pi<float>() * static_cast<float>(s + 1) / static_cast<float>(segments);
        const glm::vec3 p0(r * std::cos(t0), 0, r * std::sin(t0));
        const glm::vec3 p1(r * std::cos(t1), 0, r * std::sin(t1));
        const glm::vec3 up(0, 0.5f, 0);
        // Side: a quad with smooth normals at its two edges.
        const auto base = static_cast<uint32_t>(m.vertices.size());
        const glm::vec3 n0 = glm::normalize(p0), n1 = glm::normalize(p1);
        m.vertices.push_back({p0 - up, n0});
        m.vertices.push_back({p0 + up, n0});
        m.vertices.push_back({p1 + up, n1});
        m.vertices.push_back({p1 - up, n1});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        // Caps: one triangle each to the axis.
        const auto cap = static_cast<uint32_t>(m.vertices.size());
        m.vertices.push_back({up, {0, 1, 0}});
        m.vertices.push_back({p0 + up, {0, 1, 0}});
        m.vertices.push_back({p1 + up, {0, 1, 0}});
        m.vertices.push_back({-up, {0, -1, 0}});
        m.vertices.push_back({p1 - up, {0, -1, 0}});
        m.vertices.push_back({p0 - up, {0, -1, 0}});
        m.indices.insert(m.indices.end(), {cap, cap + 1, cap + 2, cap + 3, cap + 4, cap + 5});
    }
    return m;
}

MeshData MeshData::Sphere(int rings, int segments) {
    return StretchedSphere(rings, segments, 0.0f);
}

MeshData MeshData::Capsule(int rings, int segments) {
    // An even ring count puts a ring on the equator, where the two halves part.
    return StretchedSphere(rings + (rings % 2), segments, 0.5f);
}

MeshData MeshData::Plane() {
    MeshData m;
    AddQuad(m, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
    return m;
}

MeshData MeshData::Gem() {
    MeshData m;
    constexpr int kSides = 8;
    const glm::vec3 top(0.0f, 0.5f, 0.0f);
    const glm::vec3 tip(0.0f, -0.5f, 0.0f);
    auto ring = [](int i, float radius, float y) {
        // The half step puts corners at 22.5 degrees, 67.5 and so on, so that facets, not edges,
        // face the X and Z axes. Index 8 comes round to index 0's place, which lets the loop ask
        // for i + 1.
        const float a = glm::two_pi<float>() * (static_cast<float>(i) + 0.5f) / static_cast<float>(kSides);
        return glm::vec3(radius * std::cos(a), y, radius * std::sin(a));
    };
    // Each triangle its own three vertices with the face normal, pointing away from the centre.
    auto face = [&m](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        // The gem is convex around the origin, so a + b + c points outward through the facet and a
        // negative dot product means the normal faces inward. Swapping b and c reverses the
        // winding to match, so callers may list corners in either order.
        if (glm::dot(n, a + b + c) < 0.0f) {
            n = -n;
            std::swap(b, c);
        }
        const auto base = static_cast<uint32_t>(m.vertices.size());
        m.vertices.push_back({a, n});
        m.vertices.push_back({b, n});
        m.vertices.push_back({c, n});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    };
    for (int i = 0; i < kSides; ++i) {
        const glm::vec3 t0 = ring(i, 0.28f, 0.5f), t1 = ring(i + 1, 0.28f, 0.5f);
        const glm::vec3 g0 = ring(i, 0.5f, 0.2f), g1 = ring(i + 1, 0.5f, 0.2f);
        face(top, t0, t1);  // table
        face(t0, g0, g1);   // crown, two facets a side
        face(t0, g1, t1);
        const glm::vec3 l0 = ring(i, 0.5f, 0.12f), l1 = ring(i + 1, 0.5f, 0.12f);
        face(g0, l0, l1);  // girdle
        face(g0, l1, g1);
        face(l0, tip, l1);  // pavilion
    }
    return m;
}

MeshData MeshData::Ball() {
    MeshData m;
    // The golden ratio, about 1.618, which makes all edges of the icosahedron equally long.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    const glm::vec3 corners[12] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                   {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (const glm::vec3& c : corners) {
        const glm::vec3 n = glm::normalize(c);
        m.vertices.push_back({n * 0.5f, n});
    }
    // These numbers are positions in the corner list, so reordering the corners would break the
    // faces.
    m.indices = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                 4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                 6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    return m;
}

MeshData MeshData::Grid(int cells) {
    MeshData m;
    cells = std::max(cells, 1);
    // With 2 cells a row holds 3 vertices, 9 in all; the last square has a = 1 * 3 + 1 = 4 and
    // uses 4, 7, 8 and 4, 8, 5.
    const auto row = static_cast<uint32_t>(cells + 1);
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            const float fx = static_cast<float>(x) / static_cast<float>(cells) - 0.5f;
            const float fz = static_cast<float>(z) / static_cast<float>(cells) - 0.5f;
            m.vertices.push_back({{fx, 0.0f, fz}, {0, 1, 0}});
        }
    }
    for (uint32_t z = 0; z < static_cast<uint32_t>(cells); ++z) {
        for (uint32_t x = 0; x < static_cast<uint32_t>(cells); ++x) {
            const uint32_t a = z * row + x;
            m.indices.insert(m.indices.end(), {a, a + row, a + row + 1, a, a + row + 1, a + 1});
        }
    }
    return m;
}

// Each axis is taken separately, so the result need not be a vertex. The search starts from a real
// vertex because starting from zero would stretch the box of an off-centre mesh to the origin.
glm::vec3 MeshData::BoundsMin() const {
    if (vertices.empty()) {
        return glm::vec3(0.0f);
    }
    glm::vec3 lo = vertices.front().position;
    for (const Vertex& v : vertices) {
        lo = glm::min(lo, v.position);
    }
    return lo;
}

// An empty mesh gives zero here as in BoundsMin, so its box has no size; the check must come
// first, as front() needs an element.
glm::vec3 MeshData::BoundsMax() const {
    if (vertices.empty()) {
        return glm::vec3(0.0f);
    }
    glm::vec3 hi = vertices.front().position;
    for (const Vertex& v : vertices) {
        hi = glm::max(hi, v.position);
    }
    return hi;
}

}  // namespace th
