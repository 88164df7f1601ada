/*
 * Turns positions into heading intervals and answers both ways: which interval holds a heading,
 * and which heading picks a given interval. `Toward` builds a window, `Selected` applies the rule
 * that the last match wins, and `HeadingFor` inverts that rule by interval subtraction, then
 * checks its answer against `Selected`. No state is kept between calls.
 */
#include "game/platforms/AngleWindows.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

bool IsPresent(const std::vector<bool>& present, size_t i) {
    // A non-empty list shorter than the windows counts its absent tail as gone, so no index reads
    // past its end.
    return present.empty() || (i < present.size() && present[i]);
}

bool IsFinite(const glm::vec2& w) {
    return std::isfinite(w.x) && std::isfinite(w.y);
}

}  // namespace

glm::vec2 AngleWindows::Toward(const glm::vec3& from, const glm::vec3& to, float radis) {
    glm::vec3 d = to - from;
    d.y = 0.0f;
    const float s = glm::degrees(std::atan2(d.x, d.z));
    // Half the angle the disc fills, in degrees. With `radis` 5 at distance 10 it is asin(0.5) =
    // 30, so a target straight ahead gives (-30, 30).
    const float h = std::asin(radis / glm::length(d)) * 57.29578f;
    return {s - h, s + h};
}

std::optional<size_t> AngleWindows::Selected(const std::vector<glm::vec2>& windows, float heading,
                                             const std::vector<bool>& present) {
    std::optional<size_t> result;
    for (size_t i = 0; i < windows.size(); ++i) {
        // Comparisons with NaN are false, so a NaN window holds no heading and needs no separate
        // test here.
        if (IsPresent(present, i) && windows[i].x < heading && heading <= windows[i].y) {
            result = i;
        }
    }
    return result;
}

std::optional<float> AngleWindows::HeadingFor(const std::vector<glm::vec2>& windows, size_t index,
                                              const std::vector<bool>& present) {
    if (index >= windows.size() || !IsPresent(present, index) || !IsFinite(windows[index]) ||
        !(windows[index].x < windows[index].y)) {
        return std::nullopt;
    }
    // The window's stretches left uncovered, cut down by each later window in turn.
    std::vector<glm::vec2> free{windows[index]};
    // Earlier windows are ignored because they lose every overlap to this one.
    for (size_t j = index + 1; j < windows.size(); ++j) {
        const glm::vec2 cover = windows[j];
        if (!IsPresent(present, j) || !IsFinite(cover)) {
            continue;
        }
        std::vector<glm::vec2> left;
        for (const glm::vec2& f : free) {
            // Windows that merely touch take nothing from each other, as the lower bound is
            // excluded and the upper included.
            if (cover.y <= f.x || cover.x >= f.y) {
                left.push_back(f);
                continue;
            }
            // A cover inside the stretch splits it: (-30, 30) minus (-5, 10) leaves (-30, -5) and
            // (10, 30). The first is wider, so the result is -17.5.
            if (f.x < cover.x) {
                left.emplace_back(f.x, cover.x);
            }
            if (cover.y < f.y) {
                left.emplace_back(cover.y, f.y);
            }
        }
        free = std::move(left);
    }
    const auto widest =
        std::max_element(free.begin(), free.end(),
                         [](const glm::vec2& a, const glm::vec2& b) { return a.y - a.x < b.y - b.x; });
    if (widest == free.end() || !(widest->x < widest->y)) {
        return std::nullopt;
    }
    const float middle = (widest->x + widest->y) * 0.5f;
    // A stretch too narrow for a float inside it selects nothing.
    if (Selected(windows, middle, present) != index) {
        return std::nullopt;
    }
    return middle;
}

}  // namespace game
