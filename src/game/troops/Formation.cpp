#include "game/troops/Formation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Node.h"
#include "engine/core/Transform.h"
#include "game/troops/Footing.h"
#include "game/troops/Layering.h"
#include "game/troops/People.h"

namespace game {
namespace {

// Foot radius of a soldier whose template gives none, m.
constexpr float kDefaultFootRadius = 0.15f;
// Passes of pushing apart per step: the second settles what the first pushed into a neighbour.
constexpr int kPasses = 2;
// Soldiers closer than the spacing by less than this are left as they are, m: a packed crowd comes to
// rest instead of trembling at the last millimetre, and bodies (spacing less the gap) still never meet.
constexpr float kSlack = 0.01f;
// Moves shorter than this are not written back, m: a standing group writes nothing.
constexpr float kStill = 1e-5f;
// A group whose box holds at most this many grid cells per soldier (and this many more) gets a cell for
// every spot of it; a sparser one a hashed table.
constexpr size_t kDenseCellsPerSoldier = 8;
constexpr size_t kDenseCellsLeast = 1024;
// Two soldiers on one spot part along a direction turned by this angle per list index, rad.
constexpr float kGoldenAngle = 2.3999632f;

uint32_t Hash(int32_t cx, int32_t cz, int32_t layer) {
    return static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cz) * 19349663u ^
           static_cast<uint32_t>(layer) * 83492791u;
}

size_t Buckets(size_t count) {
    size_t b = 64;
    while (b < count * 2) {
        b *= 2;
    }
    return b;
}

int32_t Cell(float v, float spacing) {
    const float c = std::floor(v / spacing);
    // Positions far out of any level still land in a cell (the hash only needs some bucket).
    return static_cast<int32_t>(std::clamp(c, -1.0e6f, 1.0e6f));
}

}  // namespace

void Formation::Reserve(size_t count) {
    _soldiers.reserve(count);
    _positions.reserve(count);
    _before.reserve(count);
    _layers.reserve(count);
    _order.reserve(count);
    _cellOfSoldier.reserve(count);
    _versions.reserve(count);
    _sorted.reserve(count);
    // A dense grid larger than this takes its room the first time it is needed, while the group moves.
    _cellStart.reserve(Buckets(count) + 1);
}

float Formation::SurfaceAboveParent(const Footing& footing) const {
    if (!footing.Valid() || _soldiers.empty()) {
        return 0.0f;
    }
    const th::Transform* parent = _soldiers.front()->GetTransform().Parent();
    return footing.SurfaceHeight() - (parent ? parent->Position().y : 0.0f);
}

void Formation::Remember(const Footing& footing) {
    _surfaceAbove = SurfaceAboveParent(footing);
    _footingValid = footing.Valid();
    _footingCentre = footing.Centre();
    _footingRadius = footing.Radius();
}

bool Formation::StillSettled(const std::vector<th::Ref<People>>& soldiers, const Footing& footing) const {
    size_t k = 0;
    for (const th::Ref<People>& ref : soldiers) {
        const People* p = ref.Get();
        if (!p || !p->IsLive() || p->IsCarried() || !p->GetNode().ActiveInHierarchy()) {
            continue;
        }
        if (k >= _soldiers.size() || _soldiers[k] != p || p->isMove ||
            p->GetTransform().Version() != _versions[k]) {
            return false;
        }
        ++k;
    }
    return k == _soldiers.size() && footing.Valid() == _footingValid && footing.Centre() == _footingCentre &&
           footing.Radius() == _footingRadius && SurfaceAboveParent(footing) == _surfaceAbove;
}

void Formation::Step(const std::vector<th::Ref<People>>& soldiers, const Footing& footing, float dt) {
    Run(soldiers, footing, dt, true);
}

void Formation::Stand(const std::vector<th::Ref<People>>& soldiers, const Footing& footing) {
    Run(soldiers, footing, 0.0f, false);
}

void Formation::Run(const std::vector<th::Ref<People>>& soldiers, const Footing& footing, float dt,
                    bool separate) {
    // A group that stood still in the last step, untouched since, would only be placed where it stands.
    if (_settled && StillSettled(soldiers, footing)) {
        return;
    }
    _settled = false;
    _soldiers.clear();
    _positions.clear();
    _before.clear();
    _layers.clear();
    float footRadius = 0.0f;
    const th::Transform* parent = nullptr;
    glm::mat4 toWorld(1.0f);
    for (const th::Ref<People>& ref : soldiers) {
        People* p = ref.Get();
        if (!p || !p->IsLive() || p->IsCarried() || !p->GetNode().ActiveInHierarchy()) {
            continue;
        }
        th::Transform& t = p->GetTransform();
        // Soldiers of one group share a parent: its pose is composed once per step, not per soldier.
        if (t.Parent() != parent || _soldiers.empty()) {
            parent = t.Parent();
            toWorld = parent ? parent->LocalToWorld() : glm::mat4(1.0f);
        }
        const glm::vec3 at = glm::vec3(toWorld * glm::vec4(t.LocalPosition(), 1.0f));
        _soldiers.push_back(p);
        _before.push_back(at);
        _positions.push_back(p->WalkFrom(at, dt));
        footRadius = std::max(footRadius, p->FootRadius());
    }
    if (_soldiers.empty()) {
        _versions.clear();
        _top = -std::numeric_limits<float>::infinity();
        _settled = true;
        Remember(footing);
        return;
    }
    if (footRadius <= 0.0f) {
        footRadius = kDefaultFootRadius;
    }
    const Layering layering(footing, footRadius, _soldiers.size());
    _footRadius = layering.FootRadius();
    _scale = layering.Scale();
    const float spacing = layering.Spacing();
    for (size_t i = 0; i < _soldiers.size(); ++i) {
        _layers.push_back(layering.LayerOf(i));
    }

    for (int pass = 0; separate && pass < kPasses; ++pass) {
        Separate(spacing);
    }

    if (footing.Valid()) {
        const glm::vec2 centre = footing.Centre();
        for (size_t i = 0; i < _positions.size(); ++i) {
            glm::vec3& p = _positions[i];
            const float rim = layering.Room(_layers[i]);
            const glm::vec2 d = glm::vec2(p.x, p.z) - centre;
            const float distance = glm::length(d);
            if (distance > rim && distance > 0.0f) {
                const glm::vec2 at = centre + d / distance * rim;
                p.x = at.x;
                p.z = at.y;
            }
        }
        StandOnSupports(footing.SurfaceHeight(), spacing, layering);
    }

    parent = nullptr;
    glm::mat4 toLocal(1.0f);
    bool still = true;
    _versions.clear();
    _top = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < _soldiers.size(); ++i) {
        const glm::vec3 moved = _positions[i] - _before[i];
        still = still && !_soldiers[i]->isMove;
        _top = std::max(_top, _positions[i].y + layering.LayerHeight());
        th::Transform& drawn = _soldiers[i]->GetTransform();
        const glm::vec3 scale = _soldiers[i]->BaseScale() * _scale;
        if (drawn.LocalScale() != scale) {
            drawn.SetLocalScale(scale);
            still = false;
        }
        if (glm::dot(moved, moved) <= kStill * kStill) {
            _positions[i] = _before[i];
            _versions.push_back(_soldiers[i]->GetTransform().Version());
            continue;
        }
        still = false;
        th::Transform& t = _soldiers[i]->GetTransform();
        if (t.Parent() != parent || i == 0) {
            parent = t.Parent();
            toLocal = parent ? parent->WorldToLocal() : glm::mat4(1.0f);
        }
        t.SetLocalPosition(glm::vec3(toLocal * glm::vec4(_positions[i], 1.0f)));
        _versions.push_back(t.Version());
    }
    _settled = still;
    Remember(footing);
}

size_t Formation::Slot(int32_t cx, int32_t cz, int32_t layer) const {
    if (_dense) {
        const int64_t x = int64_t{cx} - _gridMin.x;
        const int64_t z = int64_t{cz} - _gridMin.y;
        if (x < 0 || z < 0 || x >= _gridSize.x || z >= _gridSize.y || layer < 0 || layer >= _gridLayers) {
            return kNoSlot;
        }
        return static_cast<size_t>((int64_t{layer} * _gridSize.y + z) * _gridSize.x + x);
    }
    return Hash(cx, cz, layer) & (_cellStart.size() - 2);
}

void Formation::BuildGrid(float spacing) {
    const size_t n = _positions.size();
    // A group that stands together (a crowd on its platform, walking or packed) gets one cell for every
    // spot of its box, looked up directly; one spread far and wide shares a hashed table instead.
    glm::ivec2 lo(INT32_MAX);
    glm::ivec2 hi(INT32_MIN);
    int32_t layers = 1;
    for (size_t i = 0; i < n; ++i) {
        const glm::ivec2 c(Cell(_positions[i].x, spacing), Cell(_positions[i].z, spacing));
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
        layers = std::max(layers, _layers[i] + 1);
    }
    const int64_t cells =
        (int64_t{hi.x} - lo.x + 1) * (int64_t{hi.y} - lo.y + 1) * static_cast<int64_t>(layers);
    _dense = n > 0 && cells <= static_cast<int64_t>(kDenseCellsPerSoldier * n + kDenseCellsLeast);
    size_t slots = 0;
    if (_dense) {
        _gridMin = lo;
        _gridSize = glm::ivec2(hi.x - lo.x + 1, hi.y - lo.y + 1);
        _gridLayers = layers;
        slots = static_cast<size_t>(cells);
    } else {
        slots = Buckets(n);
    }
    _cellStart.assign(slots + 1, 0u);
    _cellOfSoldier.resize(n);
    _order.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t cell = Slot(Cell(_positions[i].x, spacing), Cell(_positions[i].z, spacing), _layers[i]);
        _cellOfSoldier[i] = static_cast<uint32_t>(cell);
        ++_cellStart[cell + 1];
    }
    for (size_t b = 0; b < slots; ++b) {
        _cellStart[b + 1] += _cellStart[b];
    }
    // Fill each cell in list order, so that pairs are visited in a fixed order.
    for (size_t i = 0; i < n; ++i) {
        _order[_cellStart[_cellOfSoldier[i]]++] = static_cast<uint32_t>(i);
    }
    // Each cell's start was advanced to the next one's: shift them back.
    for (size_t b = slots; b > 0; --b) {
        _cellStart[b] = _cellStart[b - 1];
    }
    _cellStart[0] = 0;
}

void Formation::Separate(float spacing) {
    BuildGrid(spacing);
    const float touch = spacing - kSlack;
    const float minSq = touch * touch;
    const size_t n = _positions.size();
    // Soldiers are visited and moved in grid order, in a copy laid out in that order: neighbours lie
    // close in memory, so a large group costs per soldier what a small one does.
    _sorted.resize(n);
    for (size_t k = 0; k < n; ++k) {
        _sorted[k] = _positions[_order[k]];
    }
    for (size_t ki = 0; ki < n; ++ki) {
        const int32_t layer = _layers[_order[ki]];
        const int32_t cx = Cell(_sorted[ki].x, spacing);
        const int32_t cz = Cell(_sorted[ki].z, spacing);
        size_t seen[9];
        size_t seenCount = 0;
        for (int32_t dz = -1; dz <= 1; ++dz) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const size_t slot = Slot(cx + dx, cz + dz, layer);
                if (slot == kNoSlot || std::find(seen, seen + seenCount, slot) != seen + seenCount) {
                    continue;  // outside the grid, or two cells hashed into one bucket: met once
                }
                seen[seenCount++] = slot;
                for (uint32_t kj = std::max<uint32_t>(_cellStart[slot], static_cast<uint32_t>(ki + 1));
                     kj < _cellStart[slot + 1]; ++kj) {
                    const size_t j = _order[kj];
                    if (_layers[j] != layer) {
                        continue;
                    }
                    glm::vec3& a = _sorted[ki];
                    glm::vec3& b = _sorted[kj];
                    glm::vec2 d(a.x - b.x, a.z - b.z);
                    const float distSq = glm::dot(d, d);
                    if (distSq >= minSq) {
                        continue;
                    }
                    float distance = std::sqrt(distSq);
                    if (distance < 1e-6f) {
                        const float angle = kGoldenAngle * static_cast<float>(j);
                        d = glm::vec2(std::cos(angle), std::sin(angle));
                        distance = 0.0f;
                    } else {
                        d /= distance;
                    }
                    const float push = 0.5f * (spacing - distance);
                    a.x += d.x * push;
                    a.z += d.y * push;
                    b.x -= d.x * push;
                    b.z -= d.y * push;
                }
            }
        }
    }
    for (size_t k = 0; k < n; ++k) {
        _positions[_order[k]] = _sorted[k];
    }
}

void Formation::StandOnSupports(float surface, float spacing, const Layering& layering) {
    BuildGrid(spacing);
    const float width = spacing - layering.Gap();
    const float layerHeight = layering.LayerHeight();
    const float widthSq = width * width;
    // Layers grow with the list index, so every soldier's supports were placed before it.
    for (size_t i = 0; i < _positions.size(); ++i) {
        glm::vec3& p = _positions[i];
        float top = surface;
        const int32_t cx = Cell(p.x, spacing);
        const int32_t cz = Cell(p.z, spacing);
        for (int32_t below = _layers[i] - 1; below >= 0; --below) {
            bool found = false;
            size_t seen[9];
            size_t seenCount = 0;
            for (int32_t dz = -1; dz <= 1; ++dz) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const size_t slot = Slot(cx + dx, cz + dz, below);
                    if (slot == kNoSlot || std::find(seen, seen + seenCount, slot) != seen + seenCount) {
                        continue;
                    }
                    seen[seenCount++] = slot;
                    for (uint32_t k = _cellStart[slot]; k < _cellStart[slot + 1]; ++k) {
                        const size_t j = _order[k];
                        if (_layers[j] != below) {
                            continue;
                        }
                        const glm::vec2 d(p.x - _positions[j].x, p.z - _positions[j].z);
                        if (glm::dot(d, d) < widthSq) {
                            top = found ? std::max(top, _positions[j].y + layerHeight)
                                        : _positions[j].y + layerHeight;
                            found = true;
                        }
                    }
                }
            }
            if (found) {
                break;
            }
        }
        p.y = top;
    }
}

bool Formation::AnyWithin(const glm::vec3& centre, float reach) const {
    const float reachSq = reach * reach;
    for (const glm::vec3& p : _positions) {
        const glm::vec2 d(p.x - centre.x, p.z - centre.z);
        if (glm::dot(d, d) <= reachSq) {
            return true;
        }
    }
    return false;
}

}  // namespace game
