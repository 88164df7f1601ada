#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace th {

/// The clips that controller states name, by clip name. It starts with the built-in clips (idle, run,
/// crouch, hop, punch, kick, cheer, fall); the game may add its own before loading controllers that
/// use them. Main thread only.
class AnimationClipRegistry {
public:
    /// Adds `clip`, replacing a clip of the same name. Controllers already loaded keep the clip they
    /// were loaded with.
    static void Register(std::shared_ptr<const AnimationClip> clip);
    /// The clip called `name`, or null.
    static std::shared_ptr<const AnimationClip> Find(std::string_view name);
    /// Every clip, in name order.
    static std::vector<std::shared_ptr<const AnimationClip>> All();
};

}  // namespace th
