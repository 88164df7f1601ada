#pragma once

#include <cstdint>
#include <vector>

namespace th {

enum class AnimConditionMode {
    If,         ///< bool is true / trigger is set
    IfNot,      ///< bool is false
    Greater,    ///< float or int > threshold
    Less,       ///< float or int < threshold
    Equals,     ///< int == threshold
    NotEquals,  ///< int != threshold
};

/// One test of a transition, on one parameter of the controller.
struct AnimCondition {
    int parameter = 0;  ///< index into the controller's parameters
    AnimConditionMode mode = AnimConditionMode::If;
    float threshold = 0.0f;    ///< float parameters
    int32_t intThreshold = 0;  ///< int parameters
};

/// A way out of a state (or out of any state). It fires in an update when its exit time has been
/// reached (if it has one) and every condition holds; the triggers its conditions use are then
/// consumed.
struct AnimTransition {
    int destination = 0;  ///< index of the state in the same layer
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    /// Normalized time of the source state. In a looping source the exit points are exitTime,
    /// exitTime + 1, exitTime + 2, ...: the transition may fire only in an update that crosses one. In a
    /// non-looping source it may fire in any update from exitTime on (the state waits at its end).
    double exitTime = 1.0;
    double duration = 0.0;  ///< blend length: seconds if `fixedDuration`, else source lengths; >= 0
    bool fixedDuration = true;
    bool canTransitionToSelf = false;  ///< Any State transitions only: may restart the playing state
};

}  // namespace th
