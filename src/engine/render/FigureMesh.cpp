#include "engine/render/FigureMesh.h"

#include <cmath>
#include <utility>

#include <glm/gtc/constants.hpp>

namespace th {
namespace {

/// Appends flat-shaded faces to a mesh, every vertex tagged with one part and tint.
class Builder {
public:
    explicit Builder(MeshData& m) : m_(m) {}

    void Use(int part, glm::vec4 tint) {
        part_ = static_cast<float>(part);
        tint_ = tint;
    }

    /// A triangle whose normal points away from `inside`.
    void Face(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 inside) {
        glm::vec3 n = glm::cross(b - a, c - a);
        if (glm::length(n) < 1e-9f) {
            return;
        }
        n = glm::normalize(n);
        if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f) {
            n = -n;
            std::swap(b, c);
        }
        Smooth(a, b, c, n, n, n);
    }

    /// A triangle with a normal at each corner, wound counter-clockwise seen from where the normals
    /// point (so back faces can be culled). Corners equal to earlier ones are shared.
    void Smooth(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 na, glm::vec3 nb, glm::vec3 nc) {
        if (glm::dot(glm::cross(b - a, c - a), na + nb + nc) < 0.0f) {
            std::swap(b, c);
            std::swap(nb, nc);
        }
        m_.indices.insert(m_.indices.end(), {Corner(a, na), Corner(b, nb), Corner(c, nc)});
    }

    uint32_t Corner(glm::vec3 p, glm::vec3 n) {
        for (uint32_t i = 0; i < m_.vertices.size(); ++i) {
            const MeshData::Vertex& v = m_.vertices[i];
            if (v.part == part_ && v.tint == tint_ && glm::length(v.position - p) < 1e-6f &&
                glm::length(v.normal - n) < 1e-4f) {
                return i;
            }
        }
        m_.vertices.push_back({p, n, part_, tint_});
        return static_cast<uint32_t>(m_.vertices.size() - 1);
    }

    /// An axis-aligned box: 12 triangles, 10 with `openTop` (its top hidden inside another part).
    /// Its eight corners are shared, their normals pointing out from the middle: at a few pixels on
    /// screen a limb reads as rounded, and it costs a third of the vertices of sharp edges.
    void Box(glm::vec3 lo, glm::vec3 hi, bool openTop = false) {
        const glm::vec3 c = (lo + hi) * 0.5f;
        const glm::vec3 half = (hi - lo) * 0.5f;
        const glm::vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                                {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                                {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        const int quads[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                                 {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
        auto normal = [&](int i) { return glm::normalize((p[i] - c) / half); };
        for (int f = 0; f < 6; ++f) {
            const int* q = quads[f];
            if (openTop && f == 4) {
                continue;
            }
            Smooth(p[q[0]], p[q[1]], p[q[2]], normal(q[0]), normal(q[1]), normal(q[2]));
            Smooth(p[q[0]], p[q[2]], p[q[3]], normal(q[0]), normal(q[2]), normal(q[3]));
        }
    }

    /// A prism of `sides` around Y from `y0` (half widths `r0`, x and z) to `y1` (`r1`), capped:
    /// 4 * sides - 4 triangles.
    void Prism(int sides, float y0, glm::vec2 r0, float y1, glm::vec2 r1, glm::vec2 centre = {0, 0}) {
        const glm::vec3 mid(centre.x, (y0 + y1) * 0.5f, centre.y);
        auto at = [&](int i, float y, glm::vec2 r) {
            const float a = glm::two_pi<float>() * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
            return glm::vec3(centre.x + r.x * std::cos(a), y, centre.y + r.y * std::sin(a));
        };
        // Smooth sides (shared corners), flat caps.
        auto side = [&](int i, float y, glm::vec2 r) {
            const glm::vec3 p = at(i, y, r);
            return glm::normalize(
                glm::vec3((p.x - centre.x) / (r.x * r.x), 0.0f, (p.z - centre.y) / (r.y * r.y)));
        };
        for (int i = 0; i < sides; ++i) {
            const int j = (i + 1) % sides;
            const glm::vec3 a = at(i, y0, r0), b = at(j, y0, r0), c = at(j, y1, r1), d = at(i, y1, r1);
            Smooth(a, b, c, side(i, y0, r0), side(j, y0, r0), side(j, y1, r1));
            Smooth(a, c, d, side(i, y0, r0), side(j, y1, r1), side(i, y1, r1));
        }
        for (int i = 1; i + 1 < sides; ++i) {
            Face(at(0, y0, r0), at(i, y0, r0), at(i + 1, y0, r0), mid);
            Face(at(0, y1, r1), at(i, y1, r1), at(i + 1, y1, r1), mid);
        }
    }

    /// An ellipsoid of half sizes `r` around `c`, between the polar angles `from` and `to` (0 the top,
    /// pi the bottom), smooth-shaded: `segments` fans at a pole, 2 * `segments` per other band.
    void Dome(glm::vec3 c, glm::vec3 r, int rings, int segments, float from, float to) {
        auto at = [&](int ring, int s, glm::vec3& normal) {
            const float phi = from + (to - from) * static_cast<float>(ring) / static_cast<float>(rings);
            const float theta = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 unit(std::sin(phi) * std::cos(theta), std::cos(phi),
                                 std::sin(phi) * std::sin(theta));
            normal = glm::normalize(unit / r);
            return c + unit * r;
        };
        for (int ring = 0; ring < rings; ++ring) {
            for (int s = 0; s < segments; ++s) {
                glm::vec3 na, nb, nc, nd;
                const glm::vec3 a = at(ring, s, na), b = at(ring + 1, s, nb);
                const glm::vec3 cc = at(ring + 1, s + 1, nc), d = at(ring, s + 1, nd);
                // A band touching a pole has one corner there: one triangle, not two.
                if (glm::length(a - d) > 1e-6f) {
                    Smooth(a, d, cc, na, nd, nc);
                }
                if (glm::length(b - cc) > 1e-6f) {
                    Smooth(a, cc, b, na, nc, nb);
                }
            }
        }
    }

private:
    MeshData& m_;
    float part_ = -1.0f;
    glm::vec4 tint_{1.0f, 1.0f, 1.0f, 0.0f};
};

const glm::vec4 kTeam{1.0f, 1.0f, 1.0f, 0.0f};
const glm::vec4 kTeamDark{0.62f, 0.62f, 0.62f, 0.0f};
const glm::vec4 kSkin{1.0f, 0.8f, 0.62f, 1.0f};
const glm::vec4 kBoot{0.22f, 0.16f, 0.12f, 1.0f};
const glm::vec4 kHorn{0.96f, 0.92f, 0.8f, 1.0f};

}  // namespace

namespace {

MeshData BuildFar() {
    MeshData m;
    Builder b(m);
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -0.058f : 0.058f;
        b.Use(side == 0 ? FigureMesh::kLeftLeg : FigureMesh::kRightLeg, kTeamDark);
        b.Box({x - 0.045f, 0.0f, -0.047f}, {x + 0.045f, FigureMesh::kHipHeight + 0.01f, 0.055f}, true);
    }
    b.Use(FigureMesh::kTorso, kTeam);
    b.Prism(4, 0.23f, {0.15f, 0.1f}, 0.5f, {0.175f, 0.11f});
    // The head from its brow down: above that it lies inside the helmet, whose every pose it shares.
    b.Use(FigureMesh::kHead, kSkin);
    b.Dome({0, 0.6f, 0}, glm::vec3(0.09f), 2, 5, glm::pi<float>() / 3.0f, glm::pi<float>());
    b.Use(FigureMesh::kHead, kTeamDark);
    b.Dome({0, 0.615f, 0}, glm::vec3(0.1f, 0.085f, 0.1f), 1, 5, 0.0f, glm::half_pi<float>() * 0.75f);
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -0.15f : 0.15f;
        b.Use(side == 0 ? FigureMesh::kLeftArm : FigureMesh::kRightArm, kTeam);
        b.Box({x - 0.032f, FigureMesh::kShoulderHeight - 0.2f, -0.032f},
              {x + 0.032f, FigureMesh::kShoulderHeight + 0.01f, 0.032f}, true);
    }
    return m;
}

}  // namespace

MeshData FigureMesh::Build(Style style) {
    if (style == Style::SoldierFar) {
        return BuildFar();
    }
    // Small on screen (a soldier is some 20 pixels tall on a phone): few facets, shaded by part colour.
    MeshData m;
    Builder b(m);
    const bool boss = style == Style::Boss;
    const float broad = boss ? 1.35f : 1.0f;
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -0.058f : 0.058f;
        b.Use(side == 0 ? kLeftLeg : kRightLeg, kTeamDark);
        b.Box({x - 0.042f, 0.06f, -0.045f}, {x + 0.042f, kHipHeight + 0.01f, 0.045f}, true);
        b.Use(side == 0 ? kLeftLeg : kRightLeg, kBoot);
        b.Box({x - 0.048f, 0.0f, -0.05f}, {x + 0.048f, 0.06f, 0.065f});
    }
    b.Use(kTorso, kTeam);
    b.Prism(6, 0.23f, {0.105f * broad, 0.07f}, 0.5f, {0.125f * broad, 0.08f});
    b.Use(kHead, kSkin);
    if (boss) {
        b.Dome({0, 0.6f, 0}, glm::vec3(0.088f), 4, 7, 0.0f, glm::pi<float>());
        b.Use(kHead, kHorn);
        for (int side = -1; side <= 1; side += 2) {
            const float sx = static_cast<float>(side);
            const glm::vec3 root(0.06f * sx, 0.66f, 0.0f);
            const glm::vec3 tip(0.12f * sx, 0.77f, 0.0f);
            const glm::vec3 ring[3] = {root + glm::vec3(0, -0.01f, 0.025f),
                                       root + glm::vec3(0.02f * sx, 0, -0.02f),
                                       root + glm::vec3(-0.025f * sx, 0, -0.015f)};
            // The horn's centroid: every face of the pyramid then points away from it.
            const glm::vec3 inside = (ring[0] + ring[1] + ring[2] + tip) * 0.25f;
            for (int i = 0; i < 3; ++i) {
                b.Face(ring[i], ring[(i + 1) % 3], tip, inside);
            }
        }
        b.Use(kTorso, kTeamDark);
        for (int side = -1; side <= 1; side += 2) {
            const float x = 0.15f * static_cast<float>(side);
            b.Box({x - 0.06f, 0.44f, -0.07f}, {x + 0.06f, 0.53f, 0.07f});
        }
    } else {
        // The head from its brow down (above that it lies inside the helmet, whose every pose it
        // shares), and the helmet: a dome over the top of the head, a little wider than it.
        b.Dome({0, 0.6f, 0}, glm::vec3(0.088f), 3, 7, glm::quarter_pi<float>(), glm::pi<float>());
        b.Use(kHead, kTeamDark);
        b.Dome({0, 0.615f, 0}, glm::vec3(0.1f, 0.085f, 0.1f), 2, 7, 0.0f, glm::half_pi<float>() * 1.05f);
    }
    for (int side = 0; side < 2; ++side) {
        const float x = (side == 0 ? -0.15f : 0.15f) * broad;
        b.Use(side == 0 ? kLeftArm : kRightArm, kTeam);
        b.Box({x - 0.03f, kShoulderHeight - 0.2f, -0.03f}, {x + 0.03f, kShoulderHeight + 0.01f, 0.03f}, true);
    }
    return m;
}

}  // namespace th
