#include "engine/render/EdgeTiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace th {
namespace {

/// Pixels of the picture covered by `runs`, each counted as often as a run covers it.
std::vector<int> Coverage(std::span<const EdgeTiles::Rect> runs, int w, int h) {
    std::vector<int> covered(static_cast<size_t>(w * h), 0);
    for (const EdgeTiles::Rect& r : runs) {
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, w);
        EXPECT_LE(r.y + r.h, h);
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                ++covered[static_cast<size_t>(y * w + x)];
            }
        }
    }
    return covered;
}

TEST(EdgeTilesTest, MarkedRunsHoldEveryMarkedPixelAndWithTheRestCoverThePictureOnce) {
    // An odd size, so the last column and row of tiles are cut by the picture's edge.
    constexpr int w = 45, h = 37;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        glm::vec2 min, max;
        bool any;
    } cases[] = {
        {"inside one tile", {3, 3}, {5, 5}, true},
        {"across tiles, corners swapped", {40, 30}, {14, 2}, true},
        {"reaching past every edge", {-100, -100}, {500, 500}, true},
        {"on the last pixel", {44, 36}, {44, 36}, true},
        {"left of the picture", {-30, 5}, {-1, 9}, false},
        {"above the picture", {5, 37}, {9, 80}, false},
        {"not a number", {nan, 3}, {5, 5}, false},
    };
    for (const auto& c : cases) {
        EdgeTiles tiles;
        tiles.Reset(w, h);
        tiles.Mark(c.min, c.max);
        EXPECT_EQ(tiles.Any(), c.any) << c.what;
        const std::vector<int> marked = Coverage(tiles.Runs(true), w, h);
        const std::vector<int> plain = Coverage(tiles.Runs(false), w, h);
        const glm::vec2 lo = glm::min(c.min, c.max), hi = glm::max(c.min, c.max);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y * w + x);
                ASSERT_EQ(marked[i] + plain[i], 1) << c.what << " at " << x << ", " << y;
                if (x >= lo.x && x <= hi.x && y >= lo.y && y <= hi.y) {
                    ASSERT_EQ(marked[i], 1)
                        << c.what << ": marked pixel " << x << ", " << y << " not in a run";
                }
                // No more than the tiles the rectangle touches.
                if (x < std::floor(lo.x / EdgeTiles::kTile) * EdgeTiles::kTile ||
                    y < std::floor(lo.y / EdgeTiles::kTile) * EdgeTiles::kTile ||
                    x >= (std::floor(hi.x / EdgeTiles::kTile) + 1) * EdgeTiles::kTile ||
                    y >= (std::floor(hi.y / EdgeTiles::kTile) + 1) * EdgeTiles::kTile || !c.any) {
                    ASSERT_EQ(marked[i], 0) << c.what << ": pixel " << x << ", " << y << " marked";
                }
            }
        }
    }
}

TEST(EdgeTilesTest, NeighbouringTilesMakeOneRectangleAndResetClearsThem) {
    EdgeTiles tiles;
    tiles.Reset(100, 40);
    tiles.Mark({0, 0}, {40, 5});   // tiles 0..2 of the bottom row
    tiles.Mark({97, 0}, {99, 5});  // the last, cut to 4 pixels wide
    const std::span<const EdgeTiles::Rect> runs = tiles.Runs(true);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].x, 0);
    EXPECT_EQ(runs[0].w, 48);
    EXPECT_EQ(runs[1].x, 96);
    EXPECT_EQ(runs[1].w, 4);
    // The same columns marked in the row above grow the run; other columns begin a rectangle of their
    // own, and the plain rest is one rectangle where its rows hold the same columns.
    tiles.Mark({0, 16}, {40, 20});
    tiles.Mark({70, 16}, {75, 20});
    const std::span<const EdgeTiles::Rect> grown = tiles.Runs(true);
    ASSERT_EQ(grown.size(), 3u);
    EXPECT_EQ(grown[0].h, 32);
    EXPECT_EQ(grown[2].x, 64);
    EXPECT_EQ(grown[2].h, 16);
    tiles.MarkAll();
    EXPECT_EQ(tiles.Runs(false).size(), 0u);
    ASSERT_EQ(tiles.Runs(true).size(), 1u);
    EXPECT_EQ(tiles.Runs(true)[0].h, 40);
    tiles.Reset(100, 40);
    EXPECT_FALSE(tiles.Any());
    EXPECT_EQ(tiles.Runs(true).size(), 0u);
    EXPECT_EQ(tiles.Runs(false).size(), 1u);
}

}  // namespace
}  // namespace th
