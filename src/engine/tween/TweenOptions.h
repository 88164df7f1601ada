#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

namespace th {

/// How a tween with more than one loop plays its later loops.
enum class LoopType {
    Restart,  ///< every loop plays from the start value to the end value
    Yoyo,     ///< every second loop plays backwards, from the end value to the start value
};

/// How a rotation tween turns from the start angles (read from the node when it starts, each in
/// [0, 360)) to the end angles.
enum class RotateMode {
    Shortest,  ///< per axis, by the smaller way round (never more than 180 degrees)
    Full,      ///< per axis, by exactly end - start degrees (0 to 720 is two full turns)
};

/// Settings of a shake of a node's local position. The node visits a chain of random offsets around
/// its start position and returns exactly to the start position at the end.
struct ShakeSettings {
    glm::vec3 strength{1.0f};  ///< metres, the largest offset per local axis; an axis at 0 stays still
    float vibrato = 10.0f;     ///< direction changes per second; at least one change in any shake
    float randomness = 90.0f;  ///< degrees 0..180: how far each new direction may turn from straight back
    bool fadeOut = true;       ///< the offsets shrink linearly to 0 over the shake
    std::optional<uint32_t> seed = std::nullopt;  ///< empty: a seed drawn from the manager's generator
};

}  // namespace th
