#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace game {

/// The arithmetic of a platform's angle windows, shared by the platform's selection and by tools that
/// must aim the way a player can.
///
/// Headings are degrees about world up from world forward (+Z), positive toward +X, in -180..180. A
/// window is (x = lower bound, excluded; y = upper bound, included). Selection walks the windows in the
/// designer's order and takes the last one holding the heading, so where windows overlap the later
/// neighbour wins, and a neighbour can be chosen only through the part of its window that no later
/// window covers.
class AngleWindows {
public:
    AngleWindows() = delete;

    /// The window under which a disc of radius `radis` around `to` is seen from `from`, horizontally.
    /// NaN bounds when `to` is closer than `radis` (no real arcsine: never selected).
    static glm::vec2 Toward(const glm::vec3& from, const glm::vec3& to, float radis);

    /// Index of the window that selection takes for `heading` (the last holding it), if any. Windows
    /// whose entry of `present` is false (a neighbour that is gone) are passed over; an empty `present`
    /// means every neighbour is there.
    static std::optional<size_t> Selected(const std::vector<glm::vec2>& windows, float heading,
                                          const std::vector<bool>& present = {});

    /// A heading that selects window `index`: the middle of the widest stretch of its window that no
    /// later present window covers, so that a heading a little off still selects it. Empty when no
    /// heading selects it (later windows cover all of it, its bounds are not numbers, or it is gone).
    static std::optional<float> HeadingFor(const std::vector<glm::vec2>& windows, size_t index,
                                           const std::vector<bool>& present = {});
};

}  // namespace game
