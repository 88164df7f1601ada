#include "game/troops/FreeSpots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {
namespace {

// Rings searched before giving up and taking the wanted point as it is: room for thousands of bodies.
constexpr int kMaxRings = 200;

}  // namespace

void FreeSpots::Reset(float spacing) {
    _spacing = spacing > 0.0f ? spacing : 1.0f;
    _cells.clear();
}

int64_t FreeSpots::Key(int32_t x, int32_t z, int32_t layer) const {
    // 24 bits a coordinate (cells of a few tenths of a metre: kilometres either way) and 15 for the
    // layer, packed without overlap.
    constexpr int32_t kCoord = (1 << 23) - 1;
    const auto bits = [](int32_t v, int32_t lo, int32_t hi, int32_t offset) {
        return static_cast<uint64_t>(static_cast<int64_t>(std::clamp(v, lo, hi)) + offset);
    };
    const uint64_t key = bits(x, -kCoord, kCoord, kCoord) << 39 | bits(z, -kCoord, kCoord, kCoord) << 15 |
                         bits(layer, 0, (1 << 15) - 1, 0);
    return static_cast<int64_t>(key);
}

glm::ivec2 FreeSpots::Cell(const glm::vec2& p) const {
    return {static_cast<int32_t>(std::floor(p.x / _spacing)),
            static_cast<int32_t>(std::floor(p.y / _spacing))};
}

void FreeSpots::Add(const glm::vec2& p, int32_t layer) {
    const glm::ivec2 c = Cell(p);
    _cells[Key(c.x, c.y, layer)].push_back(p);
}

bool FreeSpots::Free(const glm::vec2& p, int32_t layer) const {
    const glm::ivec2 c = Cell(p);
    const float least = _spacing * _spacing;
    for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dz = -1; dz <= 1; ++dz) {
            const auto it = _cells.find(Key(c.x + dx, c.y + dz, layer));
            if (it == _cells.end()) {
                continue;
            }
            for (const glm::vec2& q : it->second) {
                const glm::vec2 d = q - p;
                if (glm::dot(d, d) < least) {
                    return false;
                }
            }
        }
    }
    return true;
}

glm::vec2 FreeSpots::Nearest(const glm::vec2& want, int32_t layer) const {
    if (Free(want, layer)) {
        return want;
    }
    for (int ring = 1; ring <= kMaxRings; ++ring) {
        const int count = 6 * ring;
        const float radius = _spacing * static_cast<float>(ring);
        for (int i = 0; i < count; ++i) {
            const float angle =
                2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(count);
            const glm::vec2 p = want + radius * glm::vec2(std::sin(angle), std::cos(angle));
            if (Free(p, layer)) {
                return p;
            }
        }
    }
    return want;
}

}  // namespace game
