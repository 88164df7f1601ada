#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace th {

/// Where a picture may have hard edges: a coarse grid of square tiles over it, marked wherever a solid
/// shape may show, so edge smoothing runs there and the rest (open water, the sky) is copied as it is.
/// Marks are conservative: a mark may cover more than the shape, never less. Pixels count from the
/// bottom left, as GL's do. A steady frame allocates nothing once the grid and the runs reached their
/// size.
class EdgeTiles {
public:
    /// Tile side, pixels.
    static constexpr int kTile = 16;

    /// A rectangle of pixels: `x`, `y` its bottom left corner, `w`, `h` its size.
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };

    /// Clears every mark, for a picture of `width` x `height` pixels (each at least 1).
    void Reset(int width, int height);
    /// Marks the tiles that the pixels from `min` to `max` (inclusive, any order of corners clipped to
    /// the picture) touch; nothing when the rectangle misses the picture.
    void Mark(glm::vec2 min, glm::vec2 max);
    /// Marks the whole picture (a shape that reaches behind the eye has no bounded picture).
    void MarkAll();
    /// The marked tiles (`marked`) or the others as rectangles inside the picture: each a run of
    /// neighbouring tiles along a row of the grid, grown over the rows above that hold a run of the same
    /// columns; ordered by their bottom rows. Both together cover the picture once. Valid until the next
    /// call that changes the marks.
    std::span<const Rect> Runs(bool marked);
    bool Any() const { return any_; }

private:
    int width_ = 0, height_ = 0;
    int columns_ = 0, rows_ = 0;
    bool any_ = false;
    bool runsStale_ = true;
    std::vector<uint8_t> marked_;  ///< rows_ x columns_, row by row from the bottom
    std::vector<Rect> runs_;       ///< the marked runs, then the others
    static constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<size_t> open_, next_;  ///< by column: the rectangle a run beginning there grows
    size_t markedRuns_ = 0;
};

}  // namespace th
