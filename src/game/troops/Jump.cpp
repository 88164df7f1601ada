#include "game/troops/Jump.h"

#include "engine/anim/AnimBehaviourRegistry.h"
#include "engine/anim/Animator.h"
#include "game/core/Data.h"

namespace game {

void Jump::OnStateEnter(th::Animator& animator, const th::AnimatorStateInfo& state, int) {
    // One pass takes length / (overall speed x state speed) seconds; solve that for JumpDuration. A
    // state with speed 0 never ends by itself, so there is nothing to fit.
    if (state.speed > 0.0 && Data::JumpDuration > 0.0f) {
        animator.speed = state.length / (state.speed * static_cast<double>(Data::JumpDuration));
    }
}

void Jump::OnStateExit(th::Animator& animator, const th::AnimatorStateInfo&, int) {
    animator.speed = 1.0;
}

void Jump::Register() {
    th::AnimBehaviourRegistry::Register<Jump>("Jump");
}

}  // namespace game
