#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

class btCollisionShape;
class btRigidBody;

namespace th {

template <class T>
class Schema;
class NodeProxy;
class PhysicsWorld;

/// Axes a body may not move along or turn about; combine with `|`.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flags)) == static_cast<uint32_t>(flags);
}

/// Puts its node under physics. The body's shape is the set of solid colliders on the same node (none:
/// the body still moves, but touches nothing); triggers on the node ride along with it. The centre of
/// mass is the average of those colliders' centres.
///
/// Dynamic (default): gravity and contacts move it, and after each step its pose is written to the node
/// (frozen position axes keep the node's value). Moving the node by code (itself or through a parent)
/// teleports the body before the next step, keeping its velocity. Kinematic: the node drives it; contacts
/// do not move it, and a kinematic body moved by code pushes dynamic ones with the velocity of that move.
///
/// Added while the game runs, a Rigidbody starts with these defaults and takes over the node's colliders
/// at the next fixed step (a static platform that gets one starts to fall).
/// Setters that change what the body is (mass, kinematic, gravity, drag, constraints) rebuild it before the
/// next step; velocity is kept. Units: kg, m, s, radians.
class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    /// kg, > 0, default 1. A non-finite or non-positive mass is a logged error; the old one stays.
    float Mass() const { return mass_; }
    void SetMass(float kg);
    /// 1/s, >= 0, default 0: with no other force, velocity decays as e^(-drag * t).
    float Drag() const { return drag_; }
    void SetDrag(float perSecond);
    /// 1/s, >= 0, default 0.05; the same law for angular velocity.
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float perSecond);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool on);
    RigidbodyConstraints Constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints);

    /// m/s, world. Frozen axes read and write as 0. Setting a velocity wakes the body; kinematic bodies
    /// report the velocity of their last move and ignore a set one.
    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& metresPerSecond);
    /// rad/s, world.
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& radiansPerSecond);
    /// A force (N, world, through the centre of mass) acting during the next step only.
    void AddForce(const glm::vec3& newtons);
    /// Changes the velocity at once by impulse / mass (N s, world).
    void AddImpulse(const glm::vec3& newtonSeconds);
    /// A body at rest for a while sleeps until something touches it or it is given a velocity.
    bool IsSleeping() const;
    void WakeUp();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Designer fields: mass, drag, angularDrag, useGravity, isKinematic, and constraints as a list of
    /// names (["FreezeRotation", "FreezePositionY"]) that are combined.
    static void Describe(Schema<Rigidbody>& s);

private:
    friend class NodeProxy;
    friend class PhysicsWorld;

    bool CheckFinite(const char* what, const glm::vec3& v) const;
    glm::vec3 MaskLinear(glm::vec3 v) const;
    glm::vec3 MaskAngular(glm::vec3 v) const;
    void NotifyChanged();

    float mass_ = 1.0f;          ///< kg, > 0
    float drag_ = 0.0f;          ///< 1/s, >= 0
    float angularDrag_ = 0.05f;  ///< 1/s, >= 0
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    std::vector<RigidbodyConstraints> designerConstraints_;  ///< Combined into constraints_ at Awake.

    PhysicsWorld* world_ = nullptr;
    NodeProxy* proxy_ = nullptr;  // Set while the body is in the world.
    // Kept while no Bullet body exists (before the first build, across rebuilds).
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    glm::vec3 pendingForce_{0.0f};
    // Built state, managed by NodeProxy.
    std::unique_ptr<btRigidBody> rigid_;
    std::unique_ptr<btCollisionShape>
        ownShape_;  // Compound or empty shape; null when one collider's shape serves.
};

}  // namespace th
