#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/ShapeMath.h"

class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace th {

class Collider;
class Node;
class Rigidbody;

/// Bits in each Bullet object's user index 2, read by the pair filter and the contact tracker.
enum ObjectRole : int {
    kRoleTrigger = 1,  ///< A trigger collider's own object.
    kRoleHasBody = 2,  ///< Its node has a Rigidbody (kinematic or dynamic).
    kRoleDynamic = 4,  ///< It is a dynamic body.
};

/// A node's placement as physics compares it: world position, rotation and lossy scale, composed from the
/// local values up the parent chain (the same rules as Transform, without building matrices).
struct NodePose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};
NodePose ComputeNodePose(const Node& node);

/// The physics side of one node: its enabled Rigidbody (if any), its enabled colliders and the Bullet
/// objects built from them. Owned by PhysicsWorld; every Bullet object it adds carries it as user pointer.
///
/// Built objects: a body gets one btRigidBody whose shape is its single solid collider's, a compound of
/// several, or an empty shape; each trigger, and each solid collider of a node without a body, gets its own
/// static btCollisionObject (user index = its position in `colliders`, -1 for the body).
class NodeProxy {
public:
    enum class SyncResult { Unchanged, Teleported, NeedsRebuild, BadPose };

    explicit NodeProxy(Node& node);
    ~NodeProxy();
    NodeProxy(const NodeProxy&) = delete;
    NodeProxy& operator=(const NodeProxy&) = delete;

    Node& GetNode() const { return node_; }
    bool Empty() const { return !body && colliders.empty(); }
    bool Built() const { return built_; }
    bool HasDynamicBody() const;

    /// Creates the Bullet objects at the node's pose and adds them to `world`. False (logged once) while
    /// the node's pose is not finite: nothing is built then.
    bool Build(btDiscreteDynamicsWorld& world, const std::array<uint32_t, 32>& layerMasks);
    /// Removes and frees every Bullet object; a body's velocity is kept in its Rigidbody.
    void Unbuild(btDiscreteDynamicsWorld& world);
    /// Before a step: teleports the objects when the node was moved by code since the last step.
    /// A new scale or layer needs a rebuild, which the caller does.
    SyncResult Sync(btDiscreteDynamicsWorld& world);
    /// After a step: a dynamic body's pose goes to the node; triggers riding on it follow. True when a
    /// pose was written (the body is awake).
    bool WriteBack(btDiscreteDynamicsWorld& world);
    /// Brings a moved dynamic body's broadphase bounds up to its pose after the step.
    void RefreshBodyBounds(btDiscreteDynamicsWorld& world);

    /// The collider a contact on `object` belongs to; `childIndex` picks a compound child.
    Collider* ColliderOf(const btCollisionObject& object, int childIndex) const;
    /// The Bullet body carrying the solid colliders, when built with a Rigidbody.
    btCollisionObject* BodyObject() const;
    /// A built collider's shape where physics has it now.
    static PlacedShape Placed(const Collider& c);

    Rigidbody* body = nullptr;
    std::vector<Collider*> colliders;  ///< Enabled colliders, ascending id.
    std::vector<Collider*> solids;     ///< The body's solid colliders, in compound child order (while built).
    unsigned listenMask = 0;           ///< kHookTrigger / kHookCollision of the node's components.
    unsigned listenVersion = ~0u;      ///< The node's components version `listenMask` was taken at.
    bool dirty = false;                ///< Waiting in the world's rebuild list.

private:
    glm::vec3 ColliderPosition(const Collider& c) const;
    void PlaceOwnObjects(btDiscreteDynamicsWorld& world, bool includeSolids);
    /// Wakes every sleeping dynamic body in contact with `object` (a static collider that was moved).
    static void WakeTouching(btDiscreteDynamicsWorld& world, const btCollisionObject& object);

    /// A fingerprint of the node's placement chain (each transform and its version, up to the root):
    /// unchanged, the node has not moved, and its pose need not be composed again.
    uint64_t ChainStamp() const;

    Node& node_;
    NodePose pose_;
    uint64_t stamp_ = 0;
    int layer_ = 0;
    glm::vec3 comOffset_{0.0f};  // Body origin in the node's frame, scaled.
    bool built_ = false;
    bool badPoseLogged_ = false;
};

}  // namespace th
