#pragma once

#include <string>
#include <vector>

#include "engine/anim/AnimState.h"
#include "engine/anim/AnimTransition.h"

namespace th {

/// One state machine of a controller. Layers run side by side, each with its own playing state.
struct AnimLayer {
    std::string name;
    int defaultState = 0;  ///< index into `states`, where the layer starts
    std::vector<AnimState> states;
    /// Checked before the playing state's own transitions, in this order.
    std::vector<AnimTransition> anyStateTransitions;

    /// Index of the state whose name hashes to `hash`, or -1.
    int FindState(int hash) const {
        for (size_t i = 0; i < states.size(); ++i) {
            if (states[i].hash == hash) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

}  // namespace th
