/*
 * Keeps a body's settings in plain fields and passes changes on to physics. Settings that define
 * the body take effect through a rebuild requested from the world, while velocities and forces go
 * straight to the Bullet body if one exists and wait in fields otherwise. Reads follow the same
 * split, so callers need not know whether the body has been built yet.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "engine/core/MathUtil.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/NodeProxy.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"

namespace th {

// Defined here because the unique_ptr members need the complete Bullet types to delete them.
Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

// Without a world and proxy there is nothing to rebuild; the new value just waits in its field.
void Rigidbody::NotifyChanged() {
    if (world_ && proxy_) {
        world_->ProxyChanged(*proxy_);
    }
}

void Rigidbody::SetMass(float kg) {
    // NaN compares false with everything, so `kg <= 0` alone would let it through. AddImpulse
    // relies on a positive mass when it divides.
    if (!std::isfinite(kg) || kg <= 0.0f) {
        Log::Error("Rigidbody '" + GetNode().Name() +
                   "': mass must be finite and > 0; the old value is kept");
        return;
    }
    // An unchanged value must not cost a rebuild, which frees the Bullet objects.
    if (kg != mass_) {
        mass_ = kg;
        NotifyChanged();
    }
}

void Rigidbody::SetDrag(float perSecond) {
    if (!std::isfinite(perSecond) || perSecond < 0.0f) {
        Log::Error("Rigidbody '" + GetNode().Name() +
                   "': drag must be finite and >= 0; the old value is kept");
        return;
    }
    if (perSecond != drag_) {
        drag_ = perSecond;
        NotifyChanged();
    }
}

void Rigidbody::SetAngularDrag(float perSecond) {
    if (!std::isfinite(perSecond) || perSecond < 0.0f) {
        Log::Error("Rigidbody '" + GetNode().Name() +
                   "': angular drag must be finite and >= 0; the old value is kept");
        return;
    }
    if (perSecond != angularDrag_) {
        angularDrag_ = perSecond;
        NotifyChanged();
    }
}

void Rigidbody::SetUseGravity(bool on) {
    if (on != useGravity_) {
        useGravity_ = on;
        NotifyChanged();
    }
}

void Rigidbody::SetKinematic(bool on) {
    if (on != isKinematic_) {
        isKinematic_ = on;
        NotifyChanged();
    }
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    // Cleared even when the value is unchanged; otherwise a later Awake would overwrite this
    // choice with the designer's list.
    designerConstraints_.clear();
    if (constraints != constraints_) {
        constraints_ = constraints;
        NotifyChanged();
    }
}

// Works on world axes: with FreezePositionY, (1, 2, 3) becomes (1, 0, 3).
glm::vec3 Rigidbody::MaskLinear(glm::vec3 v) const {
    if (HasAll(constraints_, RigidbodyConstraints::FreezePositionX))
        v.x = 0.0f;
    if (HasAll(constraints_, RigidbodyConstraints::FreezePositionY))
        v.y = 0.0f;
    if (HasAll(constraints_, RigidbodyConstraints::FreezePositionZ))
        v.z = 0.0f;
    return v;
}

glm::vec3 Rigidbody::MaskAngular(glm::vec3 v) const {
    if (HasAll(constraints_, RigidbodyConstraints::FreezeRotationX))
        v.x = 0.0f;
    if (HasAll(constraints_, RigidbodyConstraints::FreezeRotationY))
        v.y = 0.0f;
    if (HasAll(constraints_, RigidbodyConstraints::FreezeRotationZ))
        v.z = 0.0f;
    return v;
}

bool Rigidbody::CheckFinite(const char* what, const glm::vec3& v) const {
    if (IsFinite(v)) {
        return true;
    }
    Log::Error("Rigidbody '" + GetNode().Name() + "': " + what + " must be finite; ignored");
    return false;
}

glm::vec3 Rigidbody::Velocity() const {
    return MaskLinear(rigid_ ? ToGlm(rigid_->getLinearVelocity()) : velocity_);
}

void Rigidbody::SetVelocity(const glm::vec3& metresPerSecond) {
    // The finite check runs first, so a bad value is logged even on a kinematic body.
    if (!CheckFinite("velocity", metresPerSecond) || isKinematic_) {
        return;
    }
    velocity_ = MaskLinear(metresPerSecond);
    if (rigid_) {
        rigid_->setLinearVelocity(ToBt(velocity_));
        // Setting a velocity does not wake a sleeping Bullet body by itself.
        rigid_->activate();
    }
}

glm::vec3 Rigidbody::AngularVelocity() const {
    return MaskAngular(rigid_ ? ToGlm(rigid_->getAngularVelocity()) : angularVelocity_);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& radiansPerSecond) {
    if (!CheckFinite("angular velocity", radiansPerSecond) || isKinematic_) {
        return;
    }
    angularVelocity_ = MaskAngular(radiansPerSecond);
    if (rigid_) {
        rigid_->setAngularVelocity(ToBt(angularVelocity_));
        rigid_->activate();
    }
}

void Rigidbody::AddForce(const glm::vec3& newtons) {
    if (!CheckFinite("force", newtons) || isKinematic_) {
        return;
    }
    if (rigid_) {
        rigid_->applyCentralForce(ToBt(newtons));
        rigid_->activate();
    } else {
        // Forces add up here until a Bullet body exists to take them.
        pendingForce_ += newtons;
    }
}

void Rigidbody::AddImpulse(const glm::vec3& newtonSeconds) {
    if (!CheckFinite("impulse", newtonSeconds) || isKinematic_) {
        return;
    }
    // Going through SetVelocity brings masking, waking and the unbuilt case along. An impulse of
    // 10 on 2 kg adds 5 m/s; a quotient that overflows is rejected there and leaves the velocity
    // alone.
    SetVelocity(Velocity() + newtonSeconds / mass_);
}

bool Rigidbody::IsSleeping() const {
    // A body not yet built counts as awake.
    return rigid_ && !rigid_->isActive();
}

void Rigidbody::WakeUp() {
    if (rigid_) {
        // `true` forces activation, which Bullet otherwise skips for static and kinematic objects.
        rigid_->activate(true);
    }
}

// Folds the designer's list into one mask: FreezePositionY (4) and FreezeRotation (112) give 116.
// An empty list leaves constraints_ as it is, and clearing the list makes a repeated call
// harmless.
void Rigidbody::Awake() {
    if (designerConstraints_.empty()) {
        return;
    }
    RigidbodyConstraints all = RigidbodyConstraints::None;
    for (RigidbodyConstraints c : designerConstraints_) {
        all = all | c;
    }
    designerConstraints_.clear();
    constraints_ = all;
}

void Rigidbody::OnEnable() {
    world_ = &GetScene().Service<PhysicsWorld>();
    world_->BodyEnabled(*this);
}

void Rigidbody::OnDisable() {
    // Null if the body was never enabled.
    if (world_) {
        world_->BodyDisabled(*this);
    }
}

}  // namespace th
