/*
 * Runs a Bullet world for one scene and keeps it in step with the scene's nodes. Enabling or
 * disabling a component only edits its node's proxy and queues it; the Bullet objects are rebuilt
 * later, at the next step, sync or query. A fixed step flushes that queue, pushes node moves into
 * Bullet, steps once, writes body poses back and then runs the hooks. Queries walk the broadphase
 * trees for candidates and test the exact shapes themselves, without Bullet's own query code.
 * Proxies are owned here and referred to by raw pointer from the queue, the node map and the
 * components, so removal has to clear them all.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/MathUtil.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/NodeProxy.h"
#include "engine/physics/PhysicsConfig.h"
#include "engine/physics/PooledImpulseSolver.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"

namespace th {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Which Bullet pairs are worth a narrow phase: the layers must collide, the two objects must belong to
// different nodes, and something must come of the contact. A trigger reports only when one of the two
// nodes has a body; solid contacts matter only when one side is dynamic (static and kinematic objects
// never push each other).
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both directions must agree: each object's group has to be in the other's mask.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) {
            return false;
        }
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // The user pointer is the node's proxy, so equal pointers mean the same node.
        if (o0->getUserPointer() == o1->getUserPointer()) {
            return false;
        }
        // The union of both roles decides. A trigger without a body (1) against a plain static
        // collider (0) gives 1 and is dropped; against a kinematic body (2) it gives 3 and is
        // kept.
        const int roles = o0->getUserIndex2() | o1->getUserIndex2();
        if (roles & kRoleTrigger) {
            return (roles & kRoleHasBody) != 0;
        }
        return (roles & kRoleDynamic) != 0;
    }
};

// Trigger pairs skip Bullet's narrow phase: they need no contact points, and a crowd standing deep inside
// a trigger would send every pair through the costly penetration solver each step. ContactTracker tests
// them exactly after the step instead.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Returning early leaves the pair in the overlapping pair cache, which is where the tracker
    // gets it after the step.
    if ((o0->getUserIndex2() | o1->getUserIndex2()) & kRoleTrigger) {
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Clamping the centre to the box gives the box's nearest point. For a box from 0 to 1 and a centre
// at (3, 0.5, 0.5), that is (1, 0.5, 0.5), at squared distance 4, so a radius of 2 just touches
// and counts.
bool SphereTouchesBox(const btDbvtVolume& v, const glm::vec3& c, float r) {
    const glm::vec3 lo = ToGlm(v.Mins());
    const glm::vec3 hi = ToGlm(v.Maxs());
    const glm::vec3 d = c - glm::clamp(c, lo, hi);
    return glm::dot(d, d) <= r * r;
}

bool RayTouchesBox(const btDbvtVolume& v, const glm::vec3& o, const glm::vec3& d, float maxDistance) {
    float tmin = 0.0f;
    float tmax = maxDistance;
    const btVector3& lo = v.Mins();
    const btVector3& hi = v.Maxs();
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab is either inside it all the way or misses. Dividing by zero
        // could give NaN when the origin lies on a face.
        if (d[i] == 0.0f) {
            if (o[i] < lo[i] || o[i] > hi[i]) {
                return false;
            }
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i];
        float t2 = (hi[i] - o[i]) / d[i];
        // A negative direction meets the high face first, so the two distances are put in order.
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) {
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {
int poolSize = PhysicsWorld::kDefaultPoolSize;
}  // namespace

// Takes effect for worlds created afterwards, since the size is read only in the constructor.
void PhysicsWorld::SetPoolSize(int entries) {
    if (entries < 64 || entries > (1 << 20)) {
        Log::Error("PhysicsWorld::SetPoolSize: " + std::to_string(entries) +
                   " is outside 64..1048576; the pool size stays " + std::to_string(poolSize));
        return;
    }
    poolSize = entries;
}

int PhysicsWorld::PoolSize() {
    return poolSize;
}

// Creates the Bullet parts in order of dependence. They are handed on as raw pointers, so each
// must outlive the world that uses it.
PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), layerMasks_(PhysicsConfig::Matrix()) {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = poolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = poolSize;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    dispatcher_->setNearCallback(NearCallback);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<PooledImpulseSolver>();
    filter_ = std::make_unique<PairFilter>();
    // Must be in place before any object is added, because pairs are filtered when they are
    // formed.
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    world_->setGravity(ToBt(gravity_));
    // Only objects that can move need their bounds refreshed each step; we refresh moved ones ourselves.
    world_->setForceUpdateAllAabbs(false);
    world_->getDispatchInfo().m_useContinuous = false;
    stack_.reserve(128);
}

// Takes the Bullet objects out while the world still exists to remove them from.
PhysicsWorld::~PhysicsWorld() {
    for (auto& p : proxies_) {
        p->Unbuild(*world_);
    }
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    if (!IsFinite(gravity)) {
        Log::Error("PhysicsWorld::SetGravity: gravity must be finite; unchanged");
        return;
    }
    gravity_ = gravity;
    world_->setGravity(ToBt(gravity));
}

// Counts Bullet objects, not colliders: a body with three solid colliders is one object.
int PhysicsWorld::ObjectCount() const {
    return world_->getNumCollisionObjects();
}

// Finds or creates the node's proxy. Each is allocated on its own, so its address stays valid when
// the vector grows; the map, the queue and the Bullet user pointers rely on that.
NodeProxy& PhysicsWorld::ProxyFor(Node& node) {
    auto it = byNode_.find(&node);
    if (it != byNode_.end()) {
        return *it->second;
    }
    proxies_.push_back(std::make_unique<NodeProxy>(node));
    NodeProxy* p = proxies_.back().get();
    byNode_.emplace(&node, p);
    return *p;
}

// Call this before editing the proxy's body or colliders, so that Unbuild still sees the lists the
// objects were built from. The flag keeps a proxy from being queued twice, and several changes
// before the next flush cost one build.
void PhysicsWorld::ProxyChanged(NodeProxy& p) {
    p.Unbuild(*world_);
    if (!p.dirty) {
        p.dirty = true;
        dirty_.push_back(&p);
    }
}

// Callers have usually just queued the proxy, so it must leave the queue too, or Flush would use a
// freed pointer. Erasing from proxies_ comes last because it destroys p; the caller must not use p
// after this call unless it knows the proxy was not empty.
void PhysicsWorld::RemoveIfEmpty(NodeProxy& p) {
    if (!p.Empty()) {
        return;
    }
    p.Unbuild(*world_);
    std::erase(dirty_, &p);
    byNode_.erase(&p.GetNode());
    std::erase_if(proxies_, [&](const std::unique_ptr<NodeProxy>& q) { return q.get() == &p; });
}

void PhysicsWorld::ColliderEnabled(Collider& c) {
    if (c.proxy_) {
        return;
    }
    NodeProxy& p = ProxyFor(c.GetNode());
    ProxyChanged(p);
    // Keeps ascending ids: with 3 and 9 present, 5 goes between them. This shifts later positions,
    // which built objects store as their user index, hence the unbuild first.
    auto at = std::lower_bound(p.colliders.begin(), p.colliders.end(), &c,
                               [](const Collider* x, const Collider* y) { return x->Id() < y->Id(); });
    p.colliders.insert(at, &c);
    c.proxy_ = &p;
}

void PhysicsWorld::ColliderDisabled(Collider& c) {
    if (!c.proxy_) {
        return;
    }
    NodeProxy& p = *c.proxy_;
    ProxyChanged(p);
    std::erase(p.colliders, &c);
    c.proxy_ = nullptr;
    RemoveIfEmpty(p);
    // Last: the Exit hooks may change the world again.
    tracker_.DropCollider(c);
}

void PhysicsWorld::BodyEnabled(Rigidbody& b) {
    if (b.proxy_) {
        return;
    }
    NodeProxy& p = ProxyFor(b.GetNode());
    // The refused body keeps a null proxy_, so disabling it later does nothing to the accepted
    // one.
    if (p.body) {
        Log::Error("Rigidbody on '" + b.GetNode().Name() +
                   "': the node already has an enabled Rigidbody; this one is ignored");
        return;
    }
    ProxyChanged(p);
    p.body = &b;
    b.proxy_ = &p;
}

void PhysicsWorld::BodyDisabled(Rigidbody& b) {
    if (!b.proxy_) {
        return;
    }
    NodeProxy& p = *b.proxy_;
    // Unbuilds while p.body is still set, because Unbuild keeps the velocity in the Rigidbody.
    ProxyChanged(p);
    p.body = nullptr;
    b.proxy_ = nullptr;
    RemoveIfEmpty(p);
}

// Must be called while the component is still whole: once its derived destructor has finished, the
// casts no longer recognise it.
void PhysicsWorld::OnComponentFreed(Component& component) {
    if (auto* c = dynamic_cast<Collider*>(&component)) {
        // A collider is always disabled before it is freed; this only guards Bullet against a stale object.
        ColliderDisabled(*c);
        tracker_.Forget(*c);
    } else if (auto* b = dynamic_cast<Rigidbody*>(&component)) {
        BodyDisabled(*b);
    }
}

void PhysicsWorld::Flush() {
    if (dirty_.empty()) {
        return;
    }
    // A node whose pose is not finite stays queued until it is.
    std::erase_if(dirty_, [&](NodeProxy* p) {
        // The flag mirrors membership in dirty_: a built proxy leaves the queue, a failed one
        // stays and is tried at each flush.
        const bool built = p->Build(*world_, layerMasks_);
        p->dirty = !built;
        return built;
    });
}

// Makes pending component changes visible to a query at once. Nodes moved by code are not synced
// here; their objects stay at the old pose until SyncTransforms or the next step.
void PhysicsWorld::FlushForQuery() {
    Flush();
    RefreshBounds();
}

// Pushes node moves into the built objects and, if asked, refreshes which hooks each node listens
// to.
void PhysicsWorld::SyncMoved(bool refreshListeners) {
    for (auto& owned : proxies_) {
        NodeProxy& p = *owned;
        // The hook mask is gathered again only when the node's component version has changed.
        if (refreshListeners && p.listenVersion != p.GetNode().ComponentsVersion()) {
            unsigned hooks = 0;
            for (const auto& c : p.GetNode().Components()) {
                hooks |= c->HookMask();
            }
            p.listenMask = hooks & (kHookTrigger | kHookCollision);
            p.listenVersion = p.GetNode().ComponentsVersion();
        }
        // An unbuilt proxy has no objects to move; Flush will build it at the node's current pose.
        if (!p.Built()) {
            continue;
        }
        // The other results need nothing more here. A rebuild that fails goes into the queue
        // without checking the flag, since a built proxy is not in it.
        if (p.Sync(*world_) == NodeProxy::SyncResult::NeedsRebuild) {
            p.Unbuild(*world_);
            if (!p.Build(*world_, layerMasks_)) {
                p.dirty = true;
                dirty_.push_back(&p);
            }
        }
    }
}

void PhysicsWorld::SyncTransforms() {
    Flush();
    SyncMoved(false);
}

// The flag lets only the first query after a step pay for the refresh; with no queries the cost is
// never paid.
void PhysicsWorld::RefreshBounds() {
    if (!boundsStale_) {
        return;
    }
    boundsStale_ = false;
    for (auto& p : proxies_) {
        p->RefreshBodyBounds(*world_);
    }
}

void PhysicsWorld::OnFixedStep() {
    const Clock::time_point start = Clock::now();
    // 1. Colliders and bodies changed since the last step reach Bullet.
    Flush();
    // 2. Nodes moved by code teleport their objects.
    SyncMoved(true);
    // 3. Exactly one Bullet step.
    const Clock::time_point bulletStart = Clock::now();
    // With zero substeps Bullet advances by exactly the time given, without accumulating or
    // interpolating.
    world_->stepSimulation(kFixedStep, 0, kFixedStep);
    const Clock::time_point bulletEnd = Clock::now();
    // 4. Dynamic bodies write their poses back; their broadphase bounds are refreshed when a query needs
    // them.
    bool moved = false;
    // The |= does not short-circuit, so every proxy is written back even after one has reported a
    // move.
    for (auto& p : proxies_) {
        moved |= p->WriteBack(*world_);
    }
    // Colliders on child nodes of a body that moved follow it now; with every body asleep, nothing did.
    if (moved) {
        SyncMoved(false);
    }
    // Set before the hooks run, so a query made inside a hook refreshes the bounds first.
    boundsStale_ = true;
    // 5. Trigger and contact hooks.
    tracker_.Collect(*dispatcher_, *broadphase_->getOverlappingPairCache());
    // Runs after collecting is finished, because hooks may enable, disable or move things.
    tracker_.Dispatch();

    const Clock::time_point end = Clock::now();
    ++stats_.steps;
    // The step time includes syncing and the hooks; the Bullet time covers stepSimulation alone.
    stats_.lastStepSeconds = Seconds(start, end);
    stats_.lastBulletSeconds = Seconds(bulletStart, bulletEnd);
    stats_.totalStepSeconds += stats_.lastStepSeconds;
    stats_.totalBulletSeconds += stats_.lastBulletSeconds;
    stats_.lastManifolds = dispatcher_->getNumManifolds();
    stats_.lastContacts = 0;
    // Trigger pairs add nothing to these counts, as NearCallback gives them no manifold.
    for (int i = 0; i < stats_.lastManifolds; ++i) {
        stats_.lastContacts += dispatcher_->getManifoldByIndexInternal(i)->getNumContacts();
    }
}

// Walks one tree with an explicit stack instead of recursion. The stack is a shared member that is
// cleared on entry, so a visitor must not start another query.
template <class Overlaps, class Visit>
void PhysicsWorld::Traverse(const btDbvtNode* root, Overlaps&& overlaps, Visit&& visit) {
    if (!root) {
        return;
    }
    stack_.clear();
    stack_.push_back(root);
    while (!stack_.empty()) {
        const btDbvtNode* n = stack_.back();
        stack_.pop_back();
        // A node's volume encloses its children, so a miss here skips the whole subtree.
        if (!overlaps(n->volume)) {
            continue;
        }
        if (n->isinternal()) {
            stack_.push_back(n->childs[0]);
            stack_.push_back(n->childs[1]);
        } else {
            visit(*static_cast<const btCollisionObject*>(
                static_cast<btBroadphaseProxy*>(n->data)->m_clientObject));
        }
    }
}

// Finds candidates by bounding box, filters them by layer and trigger setting, and hands each
// collider with its placed shape to the visitor, which does the exact test.
template <class Overlaps, class Visit>
void PhysicsWorld::VisitColliders(Overlaps&& overlaps, uint32_t layerMask, TriggerQuery triggers,
                                  Visit&& visit) {
    FlushForQuery();
    auto onObject = [&](const btCollisionObject& o) {
        const auto* p = static_cast<const NodeProxy*>(o.getUserPointer());
        // Tests the bit of the node's layer: layer 2 passes a mask of 4, since 4 >> 2 & 1 is 1.
        if (!p || !(layerMask >> p->GetNode().Layer() & 1u)) {
            return;
        }
        auto consider = [&](Collider* c) {
            if (c && !(c->IsTrigger() && triggers == TriggerQuery::Ignore)) {
                visit(*c, NodeProxy::Placed(*c));
            }
        };
        // An index of 0 or more marks a collider's own object. The body has -1 and one box around
        // all its solids, so each solid must be considered separately.
        if (o.getUserIndex() >= 0) {
            consider(p->ColliderOf(o, -1));
        } else {
            for (Collider* c : p->solids) {
                consider(c);
            }
        }
    };
    // The broadphase keeps moving and resting objects in two trees.
    Traverse(broadphase_->m_sets[0].m_root, overlaps, onObject);
    // An object is in one tree at a time, so no collider is visited twice.
    Traverse(broadphase_->m_sets[1].m_root, overlaps, onObject);
}

void PhysicsWorld::OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask,
                                 std::vector<Collider*>& out, TriggerQuery triggers) {
    // Cleared before the checks, so bad arguments leave an empty result, not an old one.
    out.clear();
    if (!IsFinite(centre) || !std::isfinite(radius) || radius < 0.0f) {
        Log::Error("PhysicsWorld::OverlapSphere: the centre must be finite and the radius finite and >= 0");
        return;
    }
    VisitColliders([&](const btDbvtVolume& v) { return SphereTouchesBox(v, centre, radius); }, layerMask,
                   triggers,
                   [&](Collider& c, const PlacedShape& s) {
                       if (SphereTouches(s, centre, radius)) {
                           out.push_back(&c);
                       }
                   });
    // Tree order depends on how objects were added and moved; sorting by id makes the result
    // repeatable.
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->Id() < b->Id(); });
}

void PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                              uint32_t layerMask, std::vector<RaycastHit>& out, TriggerQuery triggers) {
    out.clear();
    const float length = glm::length(direction);
    // Written as !(length > 0) so that NaN fails as well. An infinite maxDistance is allowed.
    if (!IsFinite(origin) || !IsFinite(direction) || !(length > 0.0f) || std::isnan(maxDistance) ||
        maxDistance < 0.0f) {
        Log::Error(
            "PhysicsWorld::RaycastAll: the origin and direction must be finite, the direction non-zero and "
            "the "
            "distance >= 0");
        return;
    }
    // Normalising makes distances world units whatever the length passed in: direction (0, 0, 5)
    // becomes (0, 0, 1), and a hit at distance 2 lies at origin + (0, 0, 2).
    const glm::vec3 d = direction / length;
    VisitColliders([&](const btDbvtVolume& v) { return RayTouchesBox(v, origin, d, maxDistance); }, layerMask,
                   triggers,
                   [&](Collider& c, const PlacedShape& s) {
                       RaycastHit hit;
                       if (RayHits(s, origin, d, maxDistance, hit.distance, hit.normal)) {
                           hit.collider = &c;
                           hit.point = origin + d * hit.distance;
                           out.push_back(hit);
                       }
                   });
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        // Nearest first; equal distances fall back to the id, so ties have a fixed order.
        return a.distance != b.distance ? a.distance < b.distance : a.collider->Id() < b.collider->Id();
    });
}

// Gathers all hits and takes the first, which the sort made the nearest. On a miss or bad
// arguments hit is left untouched. The scratch vector is a member so its storage is reused between
// calls.
bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           uint32_t layerMask, RaycastHit& hit, TriggerQuery triggers) {
    RaycastAll(origin, direction, maxDistance, layerMask, rayScratch_, triggers);
    if (rayScratch_.empty()) {
        return false;
    }
    hit = rayScratch_.front();
    return true;
}

}  // namespace th
