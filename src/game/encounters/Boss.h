#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiEvent.h"

namespace th {
class Collider;
class SkinnedMeshRenderer;
template <class T>
class Schema;
}  // namespace th

namespace game {

class AnimatorContrl;
class People;

/// The boss on the last platform of a level: health, a grey hit flash, turning toward its target, the
/// choice of target, and death with a tinted burst.
///
/// States: Waiting (`isAttack` false) until the first soldier (tag "People") touches its trigger volume;
/// Fighting (`isAttack` true, `isDie` false), in which `FightSystem` hurts it once per exchange; Dead
/// (`isDie` true), entered when `hp` reaches 0, after which its node shrinks to 35 % of its size over
/// 0.8 s, bursts and is destroyed
/// 0.1 s after that. Neither flag is ever cleared. Main thread only.
class Boss : public th::Component {
public:
    /// Health points, lowered by 1 per hit. A boss starting at 0 or less flashes on hits but never dies.
    float hp = 30.0f;
    /// True once the boss has died.
    bool isDie = false;
    /// True from the first contact with a soldier on.
    bool isAttack = false;
    /// Raised once, at the first contact with a soldier; `FightSystem` subscribes its `Fight`.
    th::UiEvent fightOther;
    /// Tint of the death burst.
    th::Color dieColor = th::Color::White();
    /// The skin material's colour at creation, restored after each hit flash.
    th::Color skinColor = th::Color::White();
    /// The soldier the boss is aiming at, or none.
    th::Ref<People> attackPeople;

    static void Describe(th::Schema<Boss>& s);

    /// Aims at the living soldier of `crowd` nearest to the boss (straight-line distance between the
    /// nodes' world positions; of equally near ones the first in the list) and returns it; null only
    /// when `crowd` holds nobody alive. The pick reads the rules' list, never a physics query: wherever
    /// the bodies stand, a crowd with somebody alive always yields a victim, so a fight always ends.
    People* GetAttackPeople(const std::vector<th::Ref<People>>& crowd);
    /// One hit: a light haptic pulse, the hit flash, and one health point less (death at 0). Does
    /// nothing once the boss is dead.
    void Hurt();
    /// The boss's win animation, when the crowd is used up.
    void BossWin();

    /// True while a hit flash shows.
    bool IsLight() const { return isLight; }

    /// Takes the animation wrapper below the node and the skin colour.
    void Awake() override;
    /// Registers with `FightSystem`.
    void Start() override;
    /// Runs the hit flash and, while fighting, turns toward the target.
    void Update() override;
    void OnTriggerEnter(th::Collider& other) override;
    void OnTriggerStay(th::Collider& other) override;

private:
    void TouchedBy(th::Collider& other);
    void Engage();
    void Light();
    void AttackAnimator();
    void AutoAttack();
    void Die();
    void Burst();

    th::Ref<AnimatorContrl> _animatorContrl;
    // The flash colour: mid grey.
    th::Color _whiteColor{0.5f, 0.5f, 0.5f, 1.0f};
    th::Ref<th::SkinnedMeshRenderer> _skinnedMeshRenderer;
    bool isLight = false;
    float _lightTimer = 0.0f;  // seconds since the current flash began
};

}  // namespace game
