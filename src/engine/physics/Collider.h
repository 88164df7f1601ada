#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/ShapeMath.h"

class btCollisionObject;
class btCollisionShape;

namespace th {

template <class T>
class Schema;
class NodeProxy;
class PhysicsWorld;
class Rigidbody;

/// Base of every collider: one solid or trigger shape on a node. The node's tag and layer are the
/// collider's; its world pose is the node's, moved by `Center()` (in the node's scaled local frame).
/// The node's lossy scale (absolute values) scales the shape.
///
/// A collider is in the physics world while it is active and enabled. With an enabled `Rigidbody` on the
/// same node, its solid shape is part of that body; otherwise it is static (a node without a body moved
/// by code is teleported before the next step, pushing nothing out of its way but penetration).
/// Colliders on child nodes of a body are not part of it: they are separate objects that follow their
/// node.
///
/// Triggers do not collide; they report `OnTriggerEnter` / `Stay` / `Exit` to the components of both
/// nodes when one of the two nodes has a Rigidbody (kinematic counts) and the layers collide. The hook's
/// argument is the other node's collider (`other.GetNode()` is that node). Solid contacts report
/// `OnCollisionEnter` when one side is a dynamic body. See ContactTracker for timing and order.
class Collider : public Component {
public:
    ~Collider() override;

    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    /// Metres, in the node's local frame (scaled with the node).
    const glm::vec3& Center() const { return center_; }
    /// A non-finite centre is refused with a logged error; the old one stays.
    void SetCenter(const glm::vec3& center);

    /// Unique, increasing in creation order; every result list and callback order is sorted by it.
    uint64_t Id() const { return id_; }
    /// The enabled Rigidbody on this collider's node (which carries it), or null while the collider is
    /// static or not in the world.
    Rigidbody* AttachedRigidbody() const;
    /// The shape as physics uses it (node scale applied), for the node's current scale.
    ShapeDesc ScaledShape() const;
    /// Where physics has the shape's centre now (as of the last step or sync, not the node's current
    /// pose). False while the collider is not in the world.
    bool GetWorldPose(glm::vec3& position, glm::quat& rotation) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider();
    /// The unscaled shape description of the concrete collider.
    virtual ShapeDesc LocalShape() const = 0;
    /// Tells the world that the shape changed, so it is rebuilt before the next step or query.
    void NotifyChanged();
    /// Logs "<Class> '<node>': <what>" as an error.
    void ReportBadValue(const char* className, const std::string& what) const;
    template <class T>
    static void DescribeCommon(Schema<T>& s);

    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};

private:
    friend class NodeProxy;
    friend class PhysicsWorld;
    friend class ContactTracker;

    PhysicsWorld* world_ = nullptr;
    NodeProxy* proxy_ = nullptr;  // Set while the collider is in the world.
    uint64_t id_ = 0;
    // Built state, managed by NodeProxy.
    ShapeDesc scaled_;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;  // Own object when static or a trigger; null inside a body.
    btCollisionObject* carrier_ = nullptr;       // The object whose transform places the shape.
    glm::vec3 offset_{0.0f};                     // Shape centre in the carrier's frame.
};

}  // namespace th
