#pragma once

#include "engine/anim/AnimatorStateInfo.h"

namespace th {

class Animator;

/// Code attached to one state of a controller by the name it was registered under
/// (`AnimBehaviourRegistry`). Each animator owns one instance per listed behaviour per state, made when
/// the animator takes its controller, with the fields the controller gives.
///
/// Hooks (all run inside the animator's own update or `Play`, layers in order):
/// - `OnStateEnter`: when the state becomes the one playing, or the destination of a blend as the blend
///   starts. `state.normalizedTime` is the entry time (0 unless `Play` said otherwise).
/// - `OnStateUpdate`: every animator update in which the state's time advanced (after the advance,
///   before transitions are checked), while it is current or the destination of a blend.
/// - `OnStateExit`: when the state stops playing: at a switch without blend, at the end of a blend out
///   of it, or when `Play` replaces it.
/// A hook may set parameters and `animator.speed` at once. `Animator::Play` called from a hook takes
/// effect at the start of the animator's next update.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) {}
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) {}
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) {}
};

}  // namespace th
