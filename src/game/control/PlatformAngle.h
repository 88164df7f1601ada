#pragma once

#include "engine/core/Ref.h"

namespace th {
template <class T>
class Schema;
}

namespace game {

class BasePlatform;

/// One stop of the tutorial's prepared path: while the crowd stands on `curPlatform`, the demonstration
/// ends with the aim at heading `nextAngle`, which points at the next platform of the path.
struct PlatformAngle {
    /// A platform of the path; compared by identity only.
    th::Ref<BasePlatform> curPlatform;
    /// Degrees, in the aim arrow's heading convention (about world up from +Z, positive toward +X): the
    /// hand's pivot finally turns to -`nextAngle` about the screen's depth axis.
    float nextAngle = 0.0f;

    static void Describe(th::Schema<PlatformAngle>& s);
};

}  // namespace game
