#include "game/troops/People.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "game/core/Data.h"
#include "game/core/LevelManager.h"
#include "game/encounters/DieEffect.h"
#include "game/services/PoolMananger.h"
#include "game/services/VibratorManager.h"
#include "game/troops/AnimatorContrl.h"
#include "game/troops/PeopleTroops.h"

namespace game {
namespace {

// The downward ray for the burst starts this far above the soldier's pivot: a pivot pressed a hair into
// the platform by the contact solver would otherwise start inside it and miss the surface.
constexpr float kRayLift = 0.1f;

// Shorter horizontal offsets count as "no direction": the soldier stands on its goal.
constexpr float kMinDirection = 1e-5f;

// Effects lie flat on the water or ground: their forward axis points up.
glm::quat FacingUp() {
    return th::QuatFromEuler(glm::vec3(-90.0f, 0.0f, 0.0f));
}

glm::vec3 Horizontal(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}

glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > kMinDirection ? v / length : glm::vec3(0.0f);
}

// World height of the level's water surface; 0 when the level manager has no water line.
float WaterLineHeight() {
    LevelManager* levels = LevelManager::Instance();
    th::Node* line = levels ? levels->waterHorizontalLine.Get() : nullptr;
    if (!line) {
        th::Log::Warning(
            "People: no water line (waterHorizontalLine of LevelManager); splashing at height 0");
        return 0.0f;
    }
    return line->GetTransform().Position().y;
}

// One buffer for every burst: bursts are placed one at a time, so the crowd never allocates for them.
std::vector<th::RaycastHit>& RayScratch() {
    static std::vector<th::RaycastHit> hits;
    return hits;
}

}  // namespace

void People::Describe(th::Schema<People>& s) {
    s.Field("curPeopleState", &People::curPeopleState);
    s.Field("speed", &People::speed).Min(0.0).Unit("m/s");
    s.Field("skinColor", &People::skinColor);
}

void People::Awake() {
    th::Node& node = GetNode();
    _baseScale = GetTransform().LocalScale();
    _rigidbody = GetComponent<th::Rigidbody>();
    if (th::Rigidbody* body = _rigidbody.Get()) {
        // Soldiers walk and stand by their formation: a body per soldier would only be a heap of contacts.
        body->SetEnabled(false);
    } else {
        th::Log::Error("People '" + node.Name() + "': no Rigidbody on the soldier");
    }
    _collider = GetComponent<th::Collider>();
    if (th::Collider* collider = _collider.Get()) {
        const th::ShapeDesc shape = collider->ScaledShape();
        _footRadius = shape.kind == th::ShapeKind::Box ? std::max(shape.halfExtents.x, shape.halfExtents.z)
                                                       : shape.radius;
        // The collider gives the soldier's size; the formation, not contacts, keeps soldiers apart.
        collider->SetEnabled(false);
    } else {
        th::Log::Error("People '" + node.Name() + "': no collider on the soldier; it touches nothing");
    }
    if (th::Animator* animator = node.GetComponentInChildren<th::Animator>()) {
        th::Node& animNode = animator->GetNode();
        AnimatorContrl* wrapper = animNode.GetComponent<AnimatorContrl>();
        _animator = wrapper ? wrapper : animNode.AddComponent<AnimatorContrl>();
    } else {
        th::Log::Error("People '" + node.Name() +
                       "': no Animator on or below the soldier; it is not animated");
    }
    isDie = false;
    node.SetTag(std::string(Data::TAG_People));
    const int layer = th::Layers::IndexOf(Data::LAY_People);
    if (layer >= 0) {
        node.SetLayer(layer);
    } else {
        th::Log::Error("People '" + node.Name() + "': no physics layer named \"People\"");
    }
}

void People::FixedUpdate() {
    if (isDie) {
        return;
    }
    // A soldier of a crowd or an enemy group walks in its formation's step; one on its own walks here.
    if (!_inFormation && !_isCarried && isMove) {
        th::Transform& t = GetTransform();
        const glm::vec3 at = t.Position();
        const glm::vec3 to = WalkFrom(at, th::PhysicsWorld::kFixedStep);
        if (to != at) {
            t.SetPosition(to);
        }
    }
    AutoFind();
}

glm::vec3 People::WalkFrom(const glm::vec3& from, float dt) const {
    if (isDie || _isCarried || !isMove) {
        return from;
    }
    const glm::vec3 to = Horizontal(targetPos - from);
    // Near its goal a soldier slows so that it never steps past it: a crowd gathering on one point packs
    // around it instead of milling through it.
    const float step = std::min(speed * dt, glm::length(to));
    if (!(step > 0.0f)) {
        return from;
    }
    return from + NormalizedOrZero(to) * step;
}

void People::AutoFind() {
    th::Node* target = attackTarget.Get();
    if (!target || curPeopleState != PeopleState::Attack) {
        return;
    }
    const glm::vec3 d = Horizontal(target->GetTransform().Position() - GetTransform().Position());
    FaceAlong(d);
    const float distance = glm::length(d);
    if (distance <= attackRadis && isMove) {
        _isAttack = true;
        isMove = false;
        if (AnimatorContrl* a = _animator.Get()) {
            a->Attack(true);
        }
    } else if (distance > attackRadis && !isMove) {
        isMove = true;
        _isAttack = false;
        if (AnimatorContrl* a = _animator.Get()) {
            a->StopAttack();
            a->Move(true);
        }
    }
}

void People::FaceAlong(const glm::vec3& d) {
    const glm::vec3 dir = NormalizedOrZero(d);
    if (dir == glm::vec3(0.0f)) {
        return;
    }
    th::Transform& t = GetTransform();
    // Turning a body's node teleports the body before the next step; a crowd of fighters that already
    // face their target must not pay for that every step.
    if (glm::dot(t.Forward(), dir) > 1.0f - 1e-6f) {
        return;
    }
    t.SetRotation(th::LookRotation(dir, th::kUp));
}

void People::Attack(th::Node* target) {
    attackTarget = target;
    if (target) {
        targetPos = target->GetTransform().Position();
    }
    isMove = true;
    if (AnimatorContrl* a = _animator.Get()) {
        a->Move(true);
    }
    curPeopleState = PeopleState::Attack;
    speed = kAttackSpeed;
}

void People::MoveToTargetPos(const glm::vec3& target) {
    targetPos = target;
    isMove = true;
    if (AnimatorContrl* a = _animator.Get()) {
        a->Move(true);
    }
    curPeopleState = PeopleState::MoveToPoint;
    GetScene().Timers().After(kMoveToPointSeconds, this, [this] {
        if (curPeopleState != PeopleState::MoveToPoint) {
            return;
        }
        isMove = false;
        if (AnimatorContrl* a = _animator.Get()) {
            a->Move(false);
        }
    });
}

void People::Kill() {
    Die();
}

void People::Die() {
    if (isDie) {
        return;
    }
    isDie = true;
    VibratorManager::Trigger(1);
    if (PeopleTroops* troops = _peopleTroops.Get()) {
        troops->RemovePeople(this);
    }
    isMove = false;
    if (AnimatorContrl* a = _animator.Get()) {
        a->Die();
    }
    GetScene().Timers().After(kDieEffectDelay, this, [this] { PlayDieEffect(); });
}

void People::PlayDieEffect() {
    // A soldier whose level is being cleared stays valid until the end of the frame; its burst must not
    // appear in the pool the next level plays with.
    if (GetNode().IsDestroying()) {
        return;
    }
    const glm::vec3 position = GetTransform().Position();
    glm::vec3 point = position;
    std::vector<th::RaycastHit>& hits = RayScratch();
    const uint32_t notPeople = ~th::Layers::Mask({Data::LAY_People});
    GetScene().Service<th::PhysicsWorld>().RaycastAll(
        position + th::kUp * kRayLift, -th::kUp, std::numeric_limits<float>::infinity(), notPeople, hits);
    for (const th::RaycastHit& hit : hits) {
        if (hit.collider && hit.collider->GetNode().CompareTag("Platform")) {
            point = hit.point;
            break;
        }
    }
    hits.clear();

    // An exhausted or missing pool costs the burst only: the soldier still disappears.
    if (PoolMananger* pool = PoolMananger::instance.Get()) {
        if (th::Node* effect = pool->SpawnFromPool("dieEffect", point + th::kUp * 0.01f, FacingUp())) {
            if (DieEffect* die = effect->GetComponent<DieEffect>()) {
                die->SetColor(skinColor);
                die->Play();
            }
        }
    }
    GetNode().SetActive(false);
}

void People::Drop() {
    if (isDie) {
        return;
    }
    // It goes down with whatever carries it (the carrier, or its sinking platform) into the water.
    SetCarried(true);
    StartRoutine(DropInWater());
    VibratorManager::Trigger(1);
}

th::Routine People::DropInWater() {
    co_await th::WaitFrame{};
    if (GetNode().IsDestroying()) {
        co_return;  // Its level is being cleared: the splash would outlive it in the shared pool.
    }
    const glm::vec3 p = GetTransform().Position();
    if (PoolMananger* pool = PoolMananger::instance.Get()) {
        pool->SpawnFromPool("WaterEffect", glm::vec3(p.x, WaterLineHeight() + 0.2f, p.z), FacingUp());
    }
    th::Log::Info("AAAA00");
}

void People::Win() {
    if (AnimatorContrl* a = _animator.Get()) {
        a->Win();
    }
}

void People::SetCarried(bool carried) {
    _isCarried = carried;
}

void People::SetPeopleTroop(PeopleTroops* peopleTroops) {
    _peopleTroops = peopleTroops;
}

void People::Idle() {
    if (AnimatorContrl* a = _animator.Get()) {
        a->Idle();
    }
}

void People::JumpWaitting(bool isWaitting) {
    if (AnimatorContrl* a = _animator.Get()) {
        a->WaittingJump(isWaitting);
    }
}

void People::Jump() {
    if (AnimatorContrl* a = _animator.Get()) {
        a->Jump();
    }
}

}  // namespace game
