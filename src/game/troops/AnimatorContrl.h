#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace th {
class Animator;
template <class T>
class Schema;
}  // namespace th

namespace game {

/// The one place that names animation parameters: soldiers, the crowd's group orders and the boss call
/// these operations, and they set the parameters of the `th::Animator` on the same node by hashes
/// computed once, at construction.
///
/// The controller must offer: bools "JumpWait", "IsMove", "IsAttackHand", "IsAttackLeg"; triggers
/// "Idle", "Win", "Die"; a state "Jump" on layer 0 (see assets/anim/soldier.json).
///
/// `Awake` takes the animator of its own node and switches its root motion off: characters are moved
/// only by game logic and physics. Without an animator every operation logs an error naming the node
/// and does nothing. Main thread only.
class AnimatorContrl : public th::Component {
public:
    AnimatorContrl();

    static void Describe(th::Schema<AnimatorContrl>& s);

    void Awake() override;

    /// bool "JumpWait" = `isWaitting` (the crowd crouches while the finger is down).
    void WaittingJump(bool isWaitting);
    /// Plays the state "Jump" of layer 0 at once from its start, without a blend.
    void Jump();
    /// Fires "Idle", then `Move(false)`, `StopAttack()`, `WaittingJump(false)`, in this order.
    void Idle();
    /// bool "IsMove" = `isMove`.
    void Move(bool isMove);
    /// `Move(false)`, then "IsAttackHand" = true when `isHand`, else "IsAttackLeg" = true; the other
    /// attack bool keeps its value.
    void Attack(bool isHand);
    /// "IsAttackHand" = false, then "IsAttackLeg" = false.
    void StopAttack();
    /// Fires "Die".
    void Die();
    /// Fires "Win".
    void Win();

    /// The animator driven, or null before `Awake` or when the node has none.
    th::Animator* GetAnimator() const { return _animator.Get(); }

private:
    th::Animator* Target();

    int32_t _JumpWaitHashID;
    int32_t _IdleHashID;
    int32_t _IsMoveHashID;
    int32_t _IsAttackHandID;
    int32_t _IsAttackLegID;
    int32_t _WinID;
    int32_t _DieID;
    int32_t _JumpStateHashID;
    th::Ref<th::Animator> _animator;
    bool _reportedMissing = false;
};

}  // namespace game
