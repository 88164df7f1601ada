#pragma once

#include "engine/anim/StateMachineBehaviour.h"

namespace game {

/// State behaviour of the soldier's jump state (registered as "Jump"): while the state plays, the
/// animator's overall speed is set so that one pass of the state lasts exactly `Data::JumpDuration`,
/// the time the carrier takes to fly to the next platform, whatever the clip's length or the state's
/// own speed. Every layer of the animator plays at that rate meanwhile; leaving the state restores
/// speed 1.
class Jump : public th::StateMachineBehaviour {
public:
    void OnStateEnter(th::Animator& animator, const th::AnimatorStateInfo& state, int layer) override;
    void OnStateExit(th::Animator& animator, const th::AnimatorStateInfo& state, int layer) override;

    /// Registers this behaviour with the animation layer under "Jump" (`RegisterGameComponents` does);
    /// controllers that name it load only after.
    static void Register();
};

}  // namespace game
