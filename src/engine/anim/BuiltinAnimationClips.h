#pragma once

#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace th {

/// The engine's own procedural clips for small humanoids: "idle" (breathing, 2 s), "run" (one stride
/// cycle, 0.6 s), "crouch" (squat down and hold, 0.3 s), "hop" (take-off, tuck, landing, 0.5 s), "punch"
/// (0.5 s), "kick" (0.6 s), "cheer" (arms up and waving, 1 s), "fall" (topple backwards and lie, 0.8 s).
/// The looping ones (idle, run, cheer) end in the pose they start with.
std::vector<std::shared_ptr<const AnimationClip>> BuiltinAnimationClips();

}  // namespace th
