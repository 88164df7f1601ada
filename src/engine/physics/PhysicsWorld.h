#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/SceneService.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/RaycastHit.h"

class btCollisionConfiguration;
class btCollisionDispatcher;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;
struct btDbvtBroadphase;
struct btDbvtNode;
struct btOverlapFilterCallback;

namespace th {

class Collider;
class NodeProxy;
class Rigidbody;
class Scene;

/// Whether a query reports trigger colliders.
enum class TriggerQuery { Include, Ignore };

/// The physics of one scene (`scene.Service<PhysicsWorld>()`), on a Bullet discrete dynamics world.
/// Units: metres, seconds, kilograms; gravity (0, -9.81, 0) by default.
///
/// Each fixed step (frame step 3, after every FixedUpdate), in this order:
///  1. Colliders and bodies enabled, disabled or changed since the last step are (re)built.
///  2. Every node moved by code (itself or through a parent) since the last step has its objects
///     teleported to its world pose; a new scale or layer rebuilds them.
///  3. Bullet advances exactly one step of 0.02 s.
///  4. Dynamic bodies write their pose back to their nodes; objects on nodes that moved with them
///     (colliders on child nodes of a body) follow at once.
///  5. Trigger Enter / Stay / Exit and contact Enter hooks run (see ContactTracker for the order).
/// The same inputs give bit-identical results: every list physics keeps is in creation order.
///
/// A collider leaving the world (disabled, node switched off or destroyed) ends its trigger pairs at that
/// moment: the other side hears `OnTriggerExit` from inside the leaver's `OnDisable`, while the leaver is
/// still valid. Components of a node being destroyed hear no more physics hooks.
///
/// Queries test the colliders where physics has them: as of the last step, plus colliders enabled since
/// (at their node's current pose). A node moved by code since the last step is found at its old place
/// until the next step, unless `SyncTransforms()` runs first. Layer masks select by the node's layer
/// (bit `1 << layer`); queries ignore the collision matrix. Results are in a fixed order, and a query
/// allocates nothing while `out` has the capacity.
class PhysicsWorld final : public SceneService {
public:
    static constexpr float kFixedStep = 0.02f;
    /// Entries of Bullet's contact-manifold and collision-algorithm pools (each about 0.9 kB all told)
    /// for the worlds created from now on. A touching pair takes one of each; past the pool Bullet takes
    /// them from the heap, so a pool only decides what plays without allocating. The default, 2,048,
    /// holds a crowd of about 500 pressed together; the window raises it for the largest crowds.
    static constexpr int kDefaultPoolSize = 2048;
    static void SetPoolSize(int entries);
    static int PoolSize();

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    glm::vec3 Gravity() const { return gravity_; }
    /// m/s^2; a non-finite value is a logged error and changes nothing.
    void SetGravity(const glm::vec3& gravity);

    /// Teleports, now, every node moved by code since the last step, so that queries see it.
    void SyncTransforms();

    /// Appends to `out` (after clearing it) every collider whose shape touches the sphere (surfaces that
    /// just meet count), exactly, on a layer in `layerMask`; sorted by collider id. Triggers are included
    /// unless `triggers` says otherwise. A non-finite centre or radius, or a negative radius, is a logged
    /// error and finds nothing.
    void OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask, std::vector<Collider*>& out,
                       TriggerQuery triggers = TriggerQuery::Include);
    /// Every collider the ray enters within `maxDistance` metres (infinity allowed), sorted by distance, then
    /// collider id. `direction` need not be unit length. A collider containing the origin is not hit. A
    /// zero or non-finite direction, a non-finite origin or a negative or NaN distance is a logged error.
    void RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                    uint32_t layerMask, std::vector<RaycastHit>& out,
                    TriggerQuery triggers = TriggerQuery::Include);
    /// The first hit of `RaycastAll`, if any.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                 RaycastHit& hit, TriggerQuery triggers = TriggerQuery::Include);

    /// Wall-clock cost of the fixed steps, for profiling.
    struct StepStats {
        uint64_t steps = 0;
        double lastStepSeconds = 0.0;    ///< The whole of the last OnFixedStep.
        double lastBulletSeconds = 0.0;  ///< The part inside Bullet's stepSimulation.
        double totalStepSeconds = 0.0;
        double totalBulletSeconds = 0.0;
        int lastManifolds = 0;  ///< Bullet's contact manifolds (touching or near pairs) after the last step.
        int lastContacts = 0;   ///< Contact points in them.
    };
    const StepStats& Stats() const { return stats_; }
    /// Bullet collision objects in the world (bodies and standalone colliders).
    int ObjectCount() const;

    void OnFixedStep() override;
    void OnComponentFreed(Component& component) override;

private:
    friend class Collider;
    friend class Rigidbody;

    void ColliderEnabled(Collider& c);
    void ColliderDisabled(Collider& c);
    void BodyEnabled(Rigidbody& b);
    void BodyDisabled(Rigidbody& b);
    /// Frees the proxy's Bullet objects now and queues a rebuild.
    void ProxyChanged(NodeProxy& p);
    NodeProxy& ProxyFor(Node& node);
    void RemoveIfEmpty(NodeProxy& p);
    void FlushForQuery();
    void Flush();
    void SyncMoved(bool refreshListeners);
    void RefreshBounds();
    template <class Overlaps, class Visit>
    void Traverse(const btDbvtNode* root, Overlaps&& overlaps, Visit&& visit);
    template <class Overlaps, class Visit>
    void VisitColliders(Overlaps&& overlaps, uint32_t layerMask, TriggerQuery triggers, Visit&& visit);

    Scene& scene_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::array<uint32_t, 32> layerMasks_;
    std::unique_ptr<btCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<std::unique_ptr<NodeProxy>> proxies_;  // Creation order.
    std::unordered_map<const Node*, NodeProxy*> byNode_;
    std::vector<NodeProxy*> dirty_;  // Waiting for a rebuild, in the order they changed.
    ContactTracker tracker_;
    bool boundsStale_ = false;
    std::vector<const btDbvtNode*> stack_;
    std::vector<RaycastHit> rayScratch_;
    StepStats stats_;
};

}  // namespace th
