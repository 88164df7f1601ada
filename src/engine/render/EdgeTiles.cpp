#include "engine/render/EdgeTiles.h"

#include <algorithm>
#include <cmath>

namespace th {

void EdgeTiles::Reset(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    columns_ = (width_ + kTile - 1) / kTile;
    rows_ = (height_ + kTile - 1) / kTile;
    marked_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0);
    any_ = false;
    runsStale_ = true;
}

void EdgeTiles::Mark(glm::vec2 min, glm::vec2 max) {
    const glm::vec2 lo = glm::min(min, max), hi = glm::max(min, max);
    // NaN fails every comparison: such a rectangle is taken to miss the picture.
    if (!(hi.x >= 0.0f && hi.y >= 0.0f && lo.x < static_cast<float>(width_) &&
          lo.y < static_cast<float>(height_))) {
        return;
    }
    const int c0 = static_cast<int>(std::max(0.0f, lo.x)) / kTile;
    const int r0 = static_cast<int>(std::max(0.0f, lo.y)) / kTile;
    const int c1 = static_cast<int>(std::min(hi.x, static_cast<float>(width_ - 1))) / kTile;
    const int r1 = static_cast<int>(std::min(hi.y, static_cast<float>(height_ - 1))) / kTile;
    for (int r = r0; r <= r1; ++r) {
        std::fill_n(marked_.begin() + static_cast<ptrdiff_t>(r * columns_ + c0), c1 - c0 + 1, uint8_t{1});
    }
    any_ = true;
    runsStale_ = true;
}

void EdgeTiles::MarkAll() {
    std::fill(marked_.begin(), marked_.end(), uint8_t{1});
    any_ = !marked_.empty();
    runsStale_ = true;
}

std::span<const EdgeTiles::Rect> EdgeTiles::Runs(bool marked) {
    if (runsStale_) {
        runs_.clear();
        for (const uint8_t wanted : {uint8_t{1}, uint8_t{0}}) {
            // open_[c]: the rectangle whose run in the row below began at column c. A run of the
            // same columns grows it upwards: a software rasteriser fills a few tall rectangles, which
            // cover its own square bins whole, for less than a stack of rows one tile high.
            open_.assign(static_cast<size_t>(columns_), kNone);
            for (int r = 0; r < rows_; ++r) {
                next_.assign(static_cast<size_t>(columns_), kNone);
                const uint8_t* row = marked_.data() + static_cast<ptrdiff_t>(r * columns_);
                for (int c = 0; c < columns_;) {
                    if (row[c] != wanted) {
                        ++c;
                        continue;
                    }
                    const int start = c;
                    while (c < columns_ && row[c] == wanted) {
                        ++c;
                    }
                    const int x = start * kTile, y = r * kTile;
                    const int w = std::min(c * kTile, width_) - x, h = std::min(y + kTile, height_) - y;
                    size_t at = open_[static_cast<size_t>(start)];
                    if (at != kNone && runs_[at].w == w) {
                        runs_[at].h += h;
                    } else {
                        at = runs_.size();
                        runs_.push_back({x, y, w, h});
                    }
                    next_[static_cast<size_t>(start)] = at;
                }
                open_.swap(next_);
            }
            if (wanted == 1) {
                markedRuns_ = runs_.size();
            }
        }
        runsStale_ = false;
    }
    const std::span<const Rect> all(runs_);
    return marked ? all.first(markedRuns_) : all.subspan(markedRuns_);
}

}  // namespace th
