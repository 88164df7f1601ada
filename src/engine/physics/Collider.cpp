/*
 * Gives each collider its id and links it to the scene's physics world: enabling registers it,
 * disabling takes it out, and the setters store a new value before NotifyChanged passes the change
 * on. Two pointers tell how far a collider has got: without proxy_ a change is only stored, and
 * without carrier_ there is no world pose to report.
 */
#include "engine/physics/Collider.h"

#include <atomic>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "engine/core/MathUtil.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collision.h"
#include "engine/physics/NodeProxy.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"

namespace th {
namespace {
// Counting starts at 1, so 0, the default of id_, is not handed out; the atomic increment keeps
// ids unique across threads.
uint64_t NextColliderId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
}  // namespace

Node& Collision::GetNode() const {
    return collider->GetNode();
}

Collider::Collider() : id_(NextColliderId()) {}

Collider::~Collider() = default;

void Collider::SetTrigger(bool trigger) {
    if (trigger != isTrigger_) {
        isTrigger_ = trigger;
        NotifyChanged();
    }
}

void Collider::SetCenter(const glm::vec3& center) {
    if (!IsFinite(center)) {
        ReportBadValue("Collider", "center must be finite");
        return;
    }
    if (center != center_) {
        center_ = center;
        NotifyChanged();
    }
}

Rigidbody* Collider::AttachedRigidbody() const {
    return proxy_ ? proxy_->body : nullptr;
}

// Uses the node's scale at this moment, so the result can differ from the built shape until the
// next rebuild.
ShapeDesc Collider::ScaledShape() const {
    return ScaleShape(LocalShape(), ComputeNodePose(GetNode()).scale);
}

bool Collider::GetWorldPose(glm::vec3& position, glm::quat& rotation) const {
    // The flush comes before the carrier test because a rebuild can replace or clear carrier_.
    if (world_) {
        world_->FlushForQuery();
    }
    if (!carrier_) {
        return false;
    }
    const btTransform& t = carrier_->getWorldTransform();
    rotation = ToGlm(t.getRotation());
    position = ToGlm(t.getOrigin()) + rotation * offset_;
    return true;
}

void Collider::OnEnable() {
    world_ = &GetScene().Service<PhysicsWorld>();
    world_->ColliderEnabled(*this);
}

void Collider::OnDisable() {
    if (world_) {
        world_->ColliderDisabled(*this);
    }
}

void Collider::NotifyChanged() {
    // Without a proxy nothing is built that could be out of date; Build reads the fields afresh.
    if (world_ && proxy_) {
        world_->ProxyChanged(*proxy_);
    }
}

void Collider::ReportBadValue(const char* className, const std::string& what) const {
    Log::Error(std::string(className) + " '" + GetNode().Name() + "': " + what + "; the old value is kept");
}

}  // namespace th
