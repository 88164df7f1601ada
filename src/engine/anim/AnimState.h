#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimBehaviourEntry.h"
#include "engine/anim/AnimTransition.h"
#include "engine/anim/AnimationClip.h"

namespace th {

/// One state of a layer: a clip played over `length` seconds (at speed 1), with its behaviours and the
/// transitions out of it in the order they are checked.
struct AnimState {
    std::string name;
    int hash = 0;                               ///< AnimHash(name), unique in its layer
    std::shared_ptr<const AnimationClip> clip;  ///< null: the neutral pose
    double length = 1.0;                        ///< seconds, > 0
    bool loop = false;
    double speed = 1.0;  ///< >= 0, multiplies the animator's overall speed
    std::vector<AnimBehaviourEntry> behaviours;
    std::vector<AnimTransition> transitions;
};

}  // namespace th
