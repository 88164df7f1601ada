#pragma once

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/time/Routine.h"
#include "game/troops/PeopleState.h"

namespace th {
class Collider;
class Node;
class Rigidbody;
template <class T>
class Schema;
}  // namespace th

namespace game {

class AnimatorContrl;
class PeopleTroops;

/// One small soldier, of the player's crowd or of an enemy group. It walks its orders (in its group's
/// `Formation`, or on its own when it has no group), fights the target an encounter gives it, carries
/// out its own death and splashes into the water with its crowd. It never picks targets or decides
/// deaths itself.
///
/// The template must hold a `th::Rigidbody` and a collider on the soldier's node and a `th::Animator`
/// on it or below it; a missing one is a logged error naming the soldier, and the soldier then does
/// without it (its size falls back to the formation's default, no animation). The collider gives the
/// soldier's foot radius; body and collider are then switched off: soldiers touch nothing, and the
/// formation keeps them apart and on the ground. At creation the soldier takes the tag and layer
/// "People".
///
/// Delayed steps (the 0.5 s stop, the 0.8 s burst, the splash one frame after a drop) are bound to the
/// soldier: once it is destroyed (with its level) they do nothing. Main thread only.
class People : public th::Component {
public:
    using PeopleState = game::PeopleState;

    /// Seconds a walk to a point lasts before the soldier stops.
    static constexpr double kMoveToPointSeconds = 0.5;
    /// Seconds from death to the burst and the soldier's object switching off.
    static constexpr double kDieEffectDelay = 0.8;
    /// Walking speed that `Attack` sets.
    static constexpr float kAttackSpeed = 4.0f;

    /// Added at creation to the node of the first animator on or below the soldier.
    th::Ref<AnimatorContrl> _animator;
    /// True once the soldier has died; never cleared.
    bool isDie = false;
    /// Current order; the template gives the initial one.
    PeopleState curPeopleState = PeopleState::Attack;
    /// Walking speed, m/s, >= 0. `Attack` sets it to 4 and nothing sets it back.
    float speed = 2.0f;
    /// Fighting range, m (horizontal distance to the target).
    float attackRadis = 2.5f;
    /// Skin colour; the death burst is tinted with it.
    th::Color skinColor;
    /// What the soldier goes for in state `Attack`.
    th::Ref<th::Node> attackTarget;
    /// True while the soldier walks toward `targetPos`.
    bool isMove = false;
    /// Where the soldier walks to, world position.
    glm::vec3 targetPos{0.0f};

    static void Describe(th::Schema<People>& s);

    void Awake() override;
    /// A soldier with no group walks (`WalkFrom` applied to its position); any soldier then checks its
    /// fighting range. Nothing once dead.
    void FixedUpdate() override;
    /// Where one fixed step of `dt` seconds of the current order takes a soldier standing at world
    /// `from`: horizontally toward `targetPos` at `speed`, never past it, while walking; `from` when
    /// standing, carried or dead.
    glm::vec3 WalkFrom(const glm::vec3& from, float dt) const;

    bool IsLive() const { return !isDie; }

    /// Goes for `target`: walks toward where it stands now (the destination is not updated later; only
    /// the facing follows the target) at speed 4, and fights it once within `attackRadis`.
    void Attack(th::Node* target);
    /// Walks toward `target` (world position) for 0.5 s of game time, then stops unless another order
    /// came meanwhile. Speed and attack parameters are left as they are.
    void MoveToTargetPos(const glm::vec3& target);
    /// Dies at once; a dead soldier ignores it.
    void Kill();
    /// Falls into the water with its crowd: one splash one frame later and a light haptic pulse. The
    /// soldier stays alive and in its crowd. A dead soldier ignores it.
    void Drop();
    /// Plays the win animation.
    void Win();
    /// While carried, the soldier rides its parent (the carrier through a jump, or down into the water):
    /// it keeps its place on its parent exactly and its formation leaves it alone; walking orders wait.
    void SetCarried(bool carried);
    bool IsCarried() const { return _isCarried; }
    /// True while a group's formation walks and places the soldier (set by the group that adopts it).
    void SetInFormation(bool inFormation) { _inFormation = inFormation; }
    bool InFormation() const { return _inFormation; }
    /// m: the horizontal radius of the soldier's collider, taken at creation.
    float FootRadius() const { return _footRadius; }
    /// The soldier's own local scale at creation; its group draws it at this times the group's scale.
    const glm::vec3& BaseScale() const { return _baseScale; }
    void SetPeopleTroop(PeopleTroops* peopleTroops);
    void Idle();
    void JumpWaitting(bool isWaitting);
    void Jump();

    /// True while the soldier stands and fights.
    bool IsAttack() const { return _isAttack; }
    /// The crowd this soldier belongs to; null for enemies.
    PeopleTroops* GetPeopleTroops() const { return _peopleTroops.Get(); }

private:
    friend class PeopleTroops;

    void Die();
    void PlayDieEffect();
    th::Routine DropInWater();
    void AutoFind();
    void FaceAlong(const glm::vec3& d);

    bool _isAttack = false;
    bool _isCarried = false;
    bool _inFormation = false;
    float _footRadius = 0.0f;
    glm::vec3 _baseScale{1.0f};
    th::Ref<PeopleTroops> _peopleTroops;
    th::Ref<th::Rigidbody> _rigidbody;
    th::Ref<th::Collider> _collider;
};

}  // namespace game
