#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace game {

/// Places bodies of one size so that no two of one layer overlap: the nearest free spot of a layer to a
/// wanted point, searched on rings around it in a fixed order (so placement replays exactly). Layers
/// (0 and up, one above the other) never meet, so each is searched alone. A grid of cells one spacing
/// wide keeps each test to the few bodies nearby. Not for the steady frame: it allocates as it grows.
class FreeSpots {
public:
    /// Forgets every spot; `spacing` (m, > 0) is the least distance between two centres.
    void Reset(float spacing);
    /// Marks `p` (world x, z) of `layer` as taken.
    void Add(const glm::vec2& p, int32_t layer = 0);
    /// The free spot of `layer` nearest to `want` found on rings of one spacing around it (`want` itself
    /// when free).
    glm::vec2 Nearest(const glm::vec2& want, int32_t layer = 0) const;

private:
    bool Free(const glm::vec2& p, int32_t layer) const;
    int64_t Key(int32_t x, int32_t z, int32_t layer) const;
    glm::ivec2 Cell(const glm::vec2& p) const;

    float _spacing = 1.0f;
    std::unordered_map<int64_t, std::vector<glm::vec2>> _cells;
};

}  // namespace game
