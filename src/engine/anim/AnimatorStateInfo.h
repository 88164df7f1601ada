#pragma once

#include <string_view>

#include "engine/anim/AnimHash.h"

namespace th {

/// What one layer of an animator is playing. A default-constructed info (hash 0, length 0) means "no
/// state": the layer does not exist, the animator has no controller, or there is no next state.
struct AnimatorStateInfo {
    int nameHash = 0;  ///< AnimHash of the state's name
    /// Progress through the state: 0 at entry, 1 after one length of play; it keeps counting past 1 (a
    /// looping state's whole part is the number of cycles done; a non-looping state holds its last pose).
    double normalizedTime = 0.0;
    double length = 0.0;  ///< seconds of one cycle at speed 1 (state speed and animator speed not applied)
    double speed = 1.0;   ///< the state's own speed factor; the animator's overall speed is not included
    bool loop = false;

    bool IsName(std::string_view name) const { return length > 0.0 && nameHash == AnimHash(name); }
};

}  // namespace th
