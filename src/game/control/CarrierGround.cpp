/*
 * Holds the carrier at ground height by changing only its y. While it is not airborne, LateUpdate
 * pins it to the current platform; if that is destroyed or inactive, it probes downward and either
 * lands through StandOn or falls for the frame.
 */
#include "game/control/CarrierGround.h"

#include <cmath>

#include "engine/core/Layers.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/platforms/BasePlatform.h"

namespace game {
namespace {

constexpr const char* kPlatformLayer = "Platform";

// The platform a collider tagged "Platform" belongs to: the nearest node at or above it with a platform
// component, or the collider's own node for plain ground.
th::Node* PlatformNodeOf(th::Collider& collider) {
    th::Node& node = collider.GetNode();
    if (!node.CompareTag("Platform")) {
        return nullptr;
    }
    BasePlatform* platform = node.GetComponentInParent<BasePlatform>();
    return platform ? &platform->GetNode() : &node;
}

}  // namespace

// Passing false only clears the flag: with no ground set, the next LateUpdate probes for some.
void CarrierGround::SetAirborne(bool airborne) {
    _isAirborne = airborne;
    if (airborne) {
        _ground.Reset();
        _isFalling = false;
        _fallSpeed = 0.0f;
    }
}

void CarrierGround::StandOn(th::Node& platform) {
    _isAirborne = false;
    _isFalling = false;
    _fallSpeed = 0.0f;
    _ground = &platform;
    // Platforms stand with their node on their top surface; a ray finds the real top if one does not.
    const glm::vec3 p = GetTransform().Position();
    const float top = platform.GetTransform().Position().y;
    th::RaycastHit hit;
    _groundOffset = 0.0f;
    // The offset is taken only when the ray finds this same platform; otherwise it stays 0. A node
    // at y 3 with its surface hit at 3.2 gives 0.2.
    if (Probe(p.y + kStepUp + 1.0f, p.y - 2.0f, hit) && PlatformNodeOf(*hit.collider) == &platform) {
        _groundOffset = hit.point.y - top;
    }
}

void CarrierGround::LateUpdate() {
    if (_isAirborne) {
        return;
    }
    if (th::Node* ground = _ground.Get(); ground && ground->ActiveInHierarchy()) {
        SetHeight(ground->GetTransform().Position().y + _groundOffset);
        return;
    }
    _ground.Reset();
    const float dt = static_cast<float>(GetScene().GetTime().DeltaTime());
    const glm::vec3 p = GetTransform().Position();
    // The same sum Fall uses, speed first and then distance, so the probe reaches as far down as
    // this frame's fall would and a thin platform is not skipped.
    const float drop = (_fallSpeed + kGravity * dt) * dt;
    th::RaycastHit hit;
    if (Probe(p.y + kStepUp, p.y - drop, hit)) {
        // Not null, because Probe accepts only hits for which PlatformNodeOf finds a node.
        th::Node* platform = PlatformNodeOf(*hit.collider);
        // Set before StandOn, whose own probe starts from the carrier's current height.
        SetHeight(hit.point.y);
        StandOn(*platform);
        if (onFirstGround) {
            onFirstGround(*platform);
        }
        return;
    }
    Fall(dt);
}

void CarrierGround::Fall(float seconds) {
    if (seconds <= 0.0f) {
        return;
    }
    const float y = GetTransform().Position().y;
    if (!_isFalling) {
        _isFalling = true;
        // Fixed on the first falling frame, so the fall ends kMaxFall below where it began.
        _fallFloor = y - kMaxFall;
    }
    if (y <= _fallFloor) {
        return;
    }
    _fallSpeed += kGravity * seconds;
    SetHeight(std::max(y - _fallSpeed * seconds, _fallFloor));
}

bool CarrierGround::Probe(float fromY, float toY, th::RaycastHit& hit) {
    // Written as a negation so that a NaN height is rejected too.
    if (!(fromY > toY)) {
        return false;
    }
    const glm::vec3 p = GetTransform().Position();
    const glm::vec3 origin(p.x, fromY, p.z);
    th::PhysicsWorld& physics = GetScene().Service<th::PhysicsWorld>();
    physics.RaycastAll(origin, -th::kUp, fromY - toY, th::Layers::Mask({kPlatformLayer}), _hits,
                       th::TriggerQuery::Ignore);
    for (const th::RaycastHit& h : _hits) {
        if (h.collider && PlatformNodeOf(*h.collider)) {
            // Copied before the clear, since h refers into _hits.
            hit = h;
            _hits.clear();
            return true;
        }
    }
    _hits.clear();
    return false;
}

void CarrierGround::SetHeight(float y) {
    th::Transform& t = GetTransform();
    glm::vec3 p = t.Position();
    if (p.y != y && std::isfinite(y)) {
        p.y = y;
        t.SetPosition(p);
    }
}

}  // namespace game
