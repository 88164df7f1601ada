/*
 * Translates character orders into writes on the node's animator. The constructor hashes the
 * names, Awake fetches the animator, and each order asks Target for it, which gives null when
 * there is none, so an order before Awake has no effect. Some orders build on others: Attack first
 * ends the move, and Idle also clears the move, attack and jump-wait bools.
 */
#include "game/troops/AnimatorContrl.h"

#include "engine/anim/Animator.h"
#include "engine/core/Node.h"
#include "engine/core/Schema.h"
#include "engine/platform/Log.h"

namespace game {

// _JumpStateHashID is the hash of a state and belongs with Play; the other hashes are parameters
// for SetBool or SetTrigger.
AnimatorContrl::AnimatorContrl()
    : _JumpWaitHashID(th::Animator::StringToHash("JumpWait")),
      _IdleHashID(th::Animator::StringToHash("Idle")),
      _IsMoveHashID(th::Animator::StringToHash("IsMove")),
      _IsAttackHandID(th::Animator::StringToHash("IsAttackHand")),
      _IsAttackLegID(th::Animator::StringToHash("IsAttackLeg")),
      _WinID(th::Animator::StringToHash("Win")),
      _DieID(th::Animator::StringToHash("Die")),
      _JumpStateHashID(th::Animator::StringToHash("Jump")) {}

void AnimatorContrl::Describe(th::Schema<AnimatorContrl>&) {}

void AnimatorContrl::Awake() {
    _animator = GetComponent<th::Animator>();
    if (th::Animator* animator = _animator.Get()) {
        animator->applyRootMotion = false;
    }
}

th::Animator* AnimatorContrl::Target() {
    th::Animator* animator = _animator.Get();
    if (!animator && !_reportedMissing) {
        // Once per wrapper: a crowd of broken soldiers would otherwise flood the log every order.
        _reportedMissing = true;
        th::Log::Error("AnimatorContrl '" + GetNode().Name() + "': no Animator on its node");
    }
    return animator;
}

void AnimatorContrl::WaittingJump(bool isWaitting) {
    if (th::Animator* a = Target()) {
        a->SetBool(_JumpWaitHashID, isWaitting);
    }
}

void AnimatorContrl::Jump() {
    if (th::Animator* a = Target()) {
        a->Play(_JumpStateHashID, 0, 0.0);
    }
}

void AnimatorContrl::Idle() {
    if (th::Animator* a = Target()) {
        a->SetTrigger(_IdleHashID);
    }
    // A bool keeps its value until it is written again, so firing the trigger alone would leave
    // these set.
    Move(false);
    StopAttack();
    WaittingJump(false);
}

void AnimatorContrl::Move(bool isMove) {
    if (th::Animator* a = Target()) {
        a->SetBool(_IsMoveHashID, isMove);
    }
}

void AnimatorContrl::Attack(bool isHand) {
    Move(false);
    if (th::Animator* a = Target()) {
        a->SetBool(isHand ? _IsAttackHandID : _IsAttackLegID, true);
    }
}

void AnimatorContrl::StopAttack() {
    // Both are cleared because Attack sets one without touching the other: a hand attack followed
    // by a leg attack leaves both true.
    if (th::Animator* a = Target()) {
        a->SetBool(_IsAttackHandID, false);
        a->SetBool(_IsAttackLegID, false);
    }
}

void AnimatorContrl::Die() {
    if (th::Animator* a = Target()) {
        a->SetTrigger(_DieID);
    }
}

void AnimatorContrl::Win() {
    if (th::Animator* a = Target()) {
        a->SetTrigger(_WinID);
    }
}

}  // namespace game
