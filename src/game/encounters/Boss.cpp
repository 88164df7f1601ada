#include "game/encounters/Boss.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/glm.hpp>

#include "engine/core/MathUtil.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/physics/Collider.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "game/core/Data.h"
#include "game/encounters/DieEffect.h"
#include "game/encounters/FightSystem.h"
#include "game/services/HapticTypes.h"
#include "game/services/PoolMananger.h"
#include "game/services/VibratorManager.h"
#include "game/troops/AnimatorContrl.h"
#include "game/troops/People.h"

namespace game {

namespace {

// Seconds of game time a hit flash shows.
constexpr float kLightSeconds = 0.4f;
// Turning toward the target closes this share of the gap per second.
constexpr float kTurnRate = 3.0f;
// Seconds from death to the burst, and from the burst to the removal.
constexpr double kBurstDelay = 0.8;
constexpr double kRemoveDelay = 0.1;
// What is left of the boss when it bursts, as a share of its size.
constexpr float kBurstScale = 0.35f;

}  // namespace

void Boss::Describe(th::Schema<Boss>& s) {
    s.Field("hp", &Boss::hp).Doc("血量值");
    s.Field("dieColor", &Boss::dieColor);
    s.Field("_skinnedMeshRenderer", &Boss::_skinnedMeshRenderer);
}

void Boss::Awake() {
    _animatorContrl = GetNode().GetComponentInChildren<AnimatorContrl>();
    if (const th::SkinnedMeshRenderer* skin = _skinnedMeshRenderer.Get()) {
        skinColor = skin->material.color;
    }
    isDie = false;
}

void Boss::Start() {
    if (FightSystem* fight = FightSystem::Instance()) {
        fight->RegisterBoss(this);
    }
}

void Boss::Update() {
    if (isDie) {
        return;
    }
    if (isLight) {
        _lightTimer += static_cast<float>(GetScene().GetTime().DeltaTime());
        if (_lightTimer >= kLightSeconds) {
            if (th::SkinnedMeshRenderer* skin = _skinnedMeshRenderer.Get()) {
                skin->material.color = skinColor;
            }
            _lightTimer = 0.0f;
            isLight = false;
        }
    }
    if (isAttack) {
        AutoAttack();
    }
}

void Boss::OnTriggerEnter(th::Collider& other) {
    TouchedBy(other);
}

void Boss::OnTriggerStay(th::Collider& other) {
    TouchedBy(other);
}

void Boss::TouchedBy(th::Collider& other) {
    if (!isAttack && other.GetNode().CompareTag(Data::TAG_People)) {
        Engage();
    }
}

void Boss::Engage() {
    isAttack = true;
    AttackAnimator();
}

void Boss::AttackAnimator() {
    if (AnimatorContrl* anim = _animatorContrl.Get()) {
        anim->Attack(false);
    }
    fightOther.Invoke();
}

People* Boss::GetAttackPeople(const std::vector<th::Ref<People>>& crowd) {
    attackPeople.Reset();
    const glm::vec3 centre = GetTransform().Position();
    float best = std::numeric_limits<float>::infinity();
    People* chosen = nullptr;
    for (const th::Ref<People>& ref : crowd) {
        People* p = ref.Get();
        if (!p || !p->IsLive()) {
            continue;
        }
        const glm::vec3 d = p->GetTransform().Position() - centre;
        float distance = glm::dot(d, d);
        // A soldier at a position no distance can be measured to still counts: it is taken last.
        if (!std::isfinite(distance)) {
            distance = std::numeric_limits<float>::max();
        }
        // Strictly nearer: of equally near soldiers the first in the list stays chosen.
        if (!chosen || distance < best) {
            best = distance;
            chosen = p;
        }
    }
    attackPeople = chosen;
    return chosen;
}

void Boss::AutoAttack() {
    const People* target = attackPeople.Get();
    if (!target) {
        return;
    }
    th::Transform& self = GetTransform();
    glm::vec3 d = target->GetTransform().Position() - self.Position();
    d.y = 0.0f;
    const float length = glm::length(d);
    if (length < 1e-6f) {
        return;
    }
    d /= length;
    const float t = std::clamp(static_cast<float>(GetScene().GetTime().DeltaTime()) * kTurnRate, 0.0f, 1.0f);
    const glm::vec3 forward = self.Forward();
    const glm::vec3 turned = forward + (d - forward) * t;
    if (glm::length(turned) < 1e-6f) {
        return;
    }
    self.SetRotation(th::LookRotation(turned));
}

void Boss::Hurt() {
    if (isDie) {
        return;
    }
    VibratorManager::Trigger(static_cast<int32_t>(HapticTypes::LightImpact));
    Light();
    if (hp > 0.0f) {
        hp -= 1.0f;
        if (hp <= 0.0f) {
            Die();
        }
    }
}

void Boss::Light() {
    isLight = true;
    if (th::SkinnedMeshRenderer* skin = _skinnedMeshRenderer.Get()) {
        skin->material.color = _whiteColor;
    }
    _lightTimer = 0.0f;
}

void Boss::Die() {
    if (isDie) {
        return;
    }
    isDie = true;
    if (AnimatorContrl* anim = _animatorContrl.Get()) {
        anim->Die();
    }
    // The boss shrinks into its burst (still flashing from the last hit), so it does not vanish at full size.
    GetScene()
        .Service<th::TweenManager>()
        .Scale(&GetNode(), GetTransform().LocalScale() * kBurstScale, kBurstDelay)
        .SetEase(th::Ease::InQuad);
    GetScene().Timers().After(kBurstDelay, this, [this] { Burst(); });
}

void Boss::Burst() {
    // Without a free "dieEffect" the boss goes without its burst, but still goes.
    if (PoolMananger* pool = PoolMananger::instance.Get()) {
        if (th::Node* effect =
                pool->SpawnFromPool("dieEffect", GetTransform().Position(), th::LookRotation(th::kUp))) {
            if (DieEffect* burst = effect->GetComponent<DieEffect>()) {
                burst->SetColor(dieColor);
                burst->Play();
            }
        }
    }
    GetScene().Timers().After(kRemoveDelay, this, [this] { GetScene().Destroy(&GetNode()); });
}

void Boss::BossWin() {
    if (AnimatorContrl* anim = _animatorContrl.Get()) {
        anim->Win();
    }
}

}  // namespace game
