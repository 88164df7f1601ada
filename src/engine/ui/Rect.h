#pragma once

#include <glm/glm.hpp>

namespace th {

/// An axis-aligned rectangle, `min` at the bottom left, y up.
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    /// Edges included.
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace th
