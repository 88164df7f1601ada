#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace game {

/// Places bodies of one size so that no two of one layer overlap: the nearest free spot of a layer to a
/// wanted point, searched on rings around it in a fixed order (so placement replays exactly). Layers
/// (0 and up, one above the other) never meet, so each is searched alone. A hashed grid of cells one
/// spacing wide keeps each test to the few bodies nearby. Room once grown is kept: after `Reserve`, or
/// once it has held as many bodies before, adding allocates nothing.
class FreeSpots {
public:
    /// Room for `count` bodies.
    void Reserve(size_t count);
    /// Forgets every spot; `spacing` (m, > 0) is the least distance between two centres.
    void Reset(float spacing);
    /// Marks `p` (world x, z) of `layer` as taken.
    void Add(const glm::vec2& p, int32_t layer = 0);
    /// The free spot of `layer` nearest to `want` found on rings of one spacing around it (`want` itself
    /// when free).
    glm::vec2 Nearest(const glm::vec2& want, int32_t layer = 0) const;

private:
    struct Spot {
        glm::vec2 p;
        int32_t layer;
        uint32_t next;  // the previous spot of the same bucket, kNone for none
    };
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    // Rings whose directions are worked out once, for every search.
    static constexpr int kTabledRings = 32;

    /// The unit direction of point `i` of ring `ring` (6 `ring` points, from +z turning toward +x).
    static glm::vec2 RingPoint(int ring, int i);
    static const std::vector<glm::vec2>& NearRings();

    bool Free(const glm::vec2& p, int32_t layer) const;
    size_t Bucket(int32_t x, int32_t z, int32_t layer) const;
    glm::ivec2 Cell(const glm::vec2& p) const;
    void Rehash(size_t buckets);

    float _spacing = 1.0f;
    std::vector<Spot> _spots;
    std::vector<uint32_t> _heads;  // per bucket, the last spot added to it; a power of two long
};

}  // namespace game
