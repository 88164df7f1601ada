#include "game/troops/FreeSpots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {
namespace {

// Rings searched before giving up and taking the wanted point as it is: room for thousands of bodies.
constexpr int kMaxRings = 200;
// Buckets per body at least: chains stay short.
constexpr size_t kBucketsPerSpot = 2;
constexpr size_t kLeastBuckets = 64;

size_t BucketsFor(size_t count) {
    size_t b = kLeastBuckets;
    while (b < count * kBucketsPerSpot) {
        b *= 2;
    }
    return b;
}

int32_t CellIndex(float v) {
    // Positions far out of any level still land in a cell (the hash only needs some bucket).
    return static_cast<int32_t>(std::clamp(std::floor(v), -1.0e6f, 1.0e6f));
}

}  // namespace

void FreeSpots::Reserve(size_t count) {
    _spots.reserve(count);
    if (_heads.size() < BucketsFor(count)) {
        Rehash(BucketsFor(count));
    }
}

void FreeSpots::Reset(float spacing) {
    _spacing = spacing > 0.0f ? spacing : 1.0f;
    _spots.clear();
    if (_heads.empty()) {
        _heads.assign(kLeastBuckets, kNone);
    } else {
        std::fill(_heads.begin(), _heads.end(), kNone);
    }
}

size_t FreeSpots::Bucket(int32_t x, int32_t z, int32_t layer) const {
    const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u ^
                       static_cast<uint32_t>(layer) * 83492791u;
    return h & (_heads.size() - 1);
}

glm::ivec2 FreeSpots::Cell(const glm::vec2& p) const {
    return {CellIndex(p.x / _spacing), CellIndex(p.y / _spacing)};
}

void FreeSpots::Rehash(size_t buckets) {
    _heads.assign(buckets, kNone);
    for (size_t i = 0; i < _spots.size(); ++i) {
        const glm::ivec2 c = Cell(_spots[i].p);
        const size_t b = Bucket(c.x, c.y, _spots[i].layer);
        _spots[i].next = _heads[b];
        _heads[b] = static_cast<uint32_t>(i);
    }
}

void FreeSpots::Add(const glm::vec2& p, int32_t layer) {
    if (_heads.empty() || (_spots.size() + 1) * kBucketsPerSpot > _heads.size()) {
        _spots.push_back({p, layer, kNone});
        Rehash(BucketsFor(_spots.size()));
        return;
    }
    const glm::ivec2 c = Cell(p);
    const size_t b = Bucket(c.x, c.y, layer);
    _spots.push_back({p, layer, _heads[b]});
    _heads[b] = static_cast<uint32_t>(_spots.size() - 1);
}

bool FreeSpots::Free(const glm::vec2& p, int32_t layer) const {
    if (_spots.empty()) {
        return true;
    }
    const glm::ivec2 c = Cell(p);
    const float least = _spacing * _spacing;
    size_t seen[9];
    size_t seenCount = 0;
    for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dz = -1; dz <= 1; ++dz) {
            const size_t b = Bucket(c.x + dx, c.y + dz, layer);
            if (std::find(seen, seen + seenCount, b) != seen + seenCount) {
                continue;
            }
            seen[seenCount++] = b;
            // A bucket may also hold spots of far cells or other layers: only their distance is tested,
            // and a spot closer than one spacing lies in one of these nine cells anyway.
            for (uint32_t i = _heads[b]; i != kNone; i = _spots[i].next) {
                const Spot& s = _spots[i];
                const glm::vec2 d = s.p - p;
                if (s.layer == layer && glm::dot(d, d) < least) {
                    return false;
                }
            }
        }
    }
    return true;
}

glm::vec2 FreeSpots::RingPoint(int ring, int i) {
    const int count = 6 * ring;
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(count);
    return glm::vec2(std::sin(angle), std::cos(angle));
}

const std::vector<glm::vec2>& FreeSpots::NearRings() {
    // Ring r starts at 3 r (r - 1): rings 1..kTabledRings hold 3 n (n + 1) points.
    static const std::vector<glm::vec2> table = [] {
        std::vector<glm::vec2> t;
        t.reserve(static_cast<size_t>(3 * kTabledRings * (kTabledRings + 1)));
        for (int ring = 1; ring <= kTabledRings; ++ring) {
            for (int i = 0; i < 6 * ring; ++i) {
                t.push_back(RingPoint(ring, i));
            }
        }
        return t;
    }();
    return table;
}

glm::vec2 FreeSpots::Nearest(const glm::vec2& want, int32_t layer) const {
    if (Free(want, layer)) {
        return want;
    }
    const std::vector<glm::vec2>& table = NearRings();
    for (int ring = 1; ring <= kMaxRings; ++ring) {
        const int count = 6 * ring;
        const float radius = _spacing * static_cast<float>(ring);
        const size_t first = static_cast<size_t>(3 * ring * (ring - 1));
        for (int i = 0; i < count; ++i) {
            const glm::vec2 unit =
                ring <= kTabledRings ? table[first + static_cast<size_t>(i)] : RingPoint(ring, i);
            const glm::vec2 p = want + radius * unit;
            if (Free(p, layer)) {
                return p;
            }
        }
    }
    return want;
}

}  // namespace game
