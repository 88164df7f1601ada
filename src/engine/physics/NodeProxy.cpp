/*
 * Mirrors one node into Bullet. Build turns its colliders into shapes and objects: with a body,
 * the solid ones share one rigid body and each trigger has an object of its own; without a body,
 * each collider becomes a static object. Sync carries moves made by code into Bullet and WriteBack
 * carries simulated motion back to the node, both working from pose_ and stamp_, the state the two
 * sides last agreed on. A changed layer or scale needs a rebuild: Unbuild saves a dynamic body's
 * velocities and Build puts them back.
 */
#include "engine/physics/NodeProxy.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/core/MathUtil.h"
#include "engine/core/Node.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"

namespace th {
namespace {

// Bullet's default collision margin, kept inside boxes and cylinders (their corners round by it).
constexpr float kMargin = 0.04f;

// Spheres and capsules return early because Bullet uses their radius as the margin; only boxes and
// cylinders reach the margin code below.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& d) {
    std::unique_ptr<btConvexInternalShape> shape;
    switch (d.kind) {
        case ShapeKind::Box:
            shape = std::make_unique<btBoxShape>(ToBt(d.halfExtents));
            break;
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(d.radius);
        case ShapeKind::Capsule:
            if (d.axis == 0) {
                // Bullet wants the full length between the two cap centres, hence twice
                // halfHeight.
                return std::make_unique<btCapsuleShapeX>(d.radius, 2.0f * d.halfHeight);
            }
            if (d.axis == 2) {
                return std::make_unique<btCapsuleShapeZ>(d.radius, 2.0f * d.halfHeight);
            }
            return std::make_unique<btCapsuleShape>(d.radius, 2.0f * d.halfHeight);
        case ShapeKind::Cylinder:
            shape = std::make_unique<btCylinderShape>(btVector3(d.radius, d.halfHeight, d.radius));
            break;
    }
    // A margin larger than a fifth of the smallest half size would eat into thin shapes.
    const float smallest = d.kind == ShapeKind::Box
                               ? std::min({d.halfExtents.x, d.halfExtents.y, d.halfExtents.z})
                               : std::min(d.radius, d.halfHeight);
    // A smallest half size of 0.1 gives a margin of 0.02; from 0.2 upward the full 0.04 applies.
    // Bullet adjusts the inner shape to the margin, so the outer size stays the same.
    shape->setMargin(std::min(kMargin, 0.2f * smallest));
    return shape;
}

bool Finite(const NodePose& p) {
    return IsFinite(p.position) && IsFinite(p.scale) && std::isfinite(p.rotation.x) &&
           std::isfinite(p.rotation.y) && std::isfinite(p.rotation.z) && std::isfinite(p.rotation.w);
}

// Bullet's damping is the fraction of velocity lost per second: (1 - d)^t = e^(-drag t).
float Damping(float drag) {
    return 1.0f - std::exp(-drag);
}

// Bullet multiplies forces and solver impulses by this factor, so a 0 keeps them from moving the
// body along that world axis.
btVector3 LinearFactor(RigidbodyConstraints c) {
    return btVector3(HasAll(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                     HasAll(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                     HasAll(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f);
}

btVector3 AngularFactor(RigidbodyConstraints c) {
    return btVector3(HasAll(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                     HasAll(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                     HasAll(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f);
}

}  // namespace

// Climbs from the node to the root, applying each parent's scale, rotation and position in that
// order. A child at x = 1 under a parent at x = 10 with scale 2 ends up at 10 + 2 * 1 = 12. Scales
// are multiplied per axis, so the skew of a rotated child under an uneven scale is not
// represented.
NodePose ComputeNodePose(const Node& node) {
    const Transform* t = &node.GetTransform();
    NodePose p{t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
    for (t = t->Parent(); t; t = t->Parent()) {
        p.position = t->LocalPosition() + t->LocalRotation() * (t->LocalScale() * p.position);
        p.rotation = t->LocalRotation() * p.rotation;
        p.scale = t->LocalScale() * p.scale;
    }
    return p;
}

NodeProxy::NodeProxy(Node& node) : node_(node) {}

NodeProxy::~NodeProxy() = default;

// False until Build has made the rigid body, so callers may use rigid_ once this returns true.
bool NodeProxy::HasDynamicBody() const {
    return body && body->rigid_ && !body->isKinematic_;
}

// Where the collider belongs according to the node's last known pose; Placed instead reads where
// its Bullet object is.
glm::vec3 NodeProxy::ColliderPosition(const Collider& c) const {
    return pose_.position + pose_.rotation * (c.center_ * pose_.scale);
}

PlacedShape NodeProxy::Placed(const Collider& c) {
    // The collider must be built, since carrier_ is null otherwise. The carrier's transform is
    // current right after a step, before WriteBack has updated pose_.
    const btTransform& t = c.carrier_->getWorldTransform();
    PlacedShape s;
    s.desc = c.scaled_;
    s.rotation = ToGlm(t.getRotation());
    s.position = ToGlm(t.getOrigin()) + s.rotation * c.offset_;
    return s;
}

btCollisionObject* NodeProxy::BodyObject() const {
    return body ? body->rigid_.get() : nullptr;
}

// Finds the collider behind a Bullet object. An object made for one collider holds its position in
// colliders; a rigid body holds -1 and needs the child index, unless it has just one solid, when
// the index is ignored. Null when nothing matches.
Collider* NodeProxy::ColliderOf(const btCollisionObject& object, int childIndex) const {
    const int own = object.getUserIndex();
    if (own >= 0) {
        return own < static_cast<int>(colliders.size()) ? colliders[static_cast<size_t>(own)] : nullptr;
    }
    if (solids.size() == 1) {
        return solids[0];
    }
    return childIndex >= 0 && childIndex < static_cast<int>(solids.size())
               ? solids[static_cast<size_t>(childIndex)]
               : nullptr;
}

// A cheap test for changes, mixing the version and address of each transform up to the root. The
// address matters when the node gets a new parent whose version happens to equal the old one's.
uint64_t NodeProxy::ChainStamp() const {
    uint64_t h = 1469598103934665603ull;
    for (const Transform* t = &node_.GetTransform(); t; t = t->Parent()) {
        h = (h ^ t->Version()) * 1099511628211ull;
        h = (h ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(t))) * 1099511628211ull;
    }
    return h;
}

// Anything built earlier must go through Unbuild first: the shapes are replaced here, and the
// world's objects would still point at the old ones. On false, nothing has been added to the
// world.
bool NodeProxy::Build(btDiscreteDynamicsWorld& world, const std::array<uint32_t, 32>& layerMasks) {
    pose_ = ComputeNodePose(node_);
    stamp_ = ChainStamp();
    layer_ = node_.Layer();
    if (!Finite(pose_)) {
        if (!badPoseLogged_) {
            badPoseLogged_ = true;
            Log::Error("Physics: node '" + node_.Name() +
                       "' has a non-finite position, rotation or scale; its colliders stay out of the world");
        }
        return false;
    }
    badPoseLogged_ = false;

    // One bit per layer: layer 3 gives group 8. The layer has to lie in 0 to 31, as it also
    // indexes the masks.
    const int group = 1 << layer_;
    const int mask = static_cast<int>(layerMasks[static_cast<size_t>(layer_)]);
    for (Collider* c : colliders) {
        c->scaled_ = ScaleShape(c->LocalShape(), pose_.scale);
        c->shape_ = MakeShape(c->scaled_);
        c->offset_ = glm::vec3(0.0f);
    }

    // The order of solids is also the order of the compound's children, which lets ColliderOf turn
    // a child index into a collider.
    solids.clear();
    if (body) {
        for (Collider* c : colliders) {
            if (!c->isTrigger_) {
                solids.push_back(c);
            }
        }
        // The centre of mass is the plain mean of the scaled solid centres, whatever their sizes;
        // triggers do not count. Centres at x = 0 and 1 with scale 2 give 0 and 2, so comOffset_
        // is 1 and the children sit at -1 and +1.
        comOffset_ = glm::vec3(0.0f);
        for (const Collider* c : solids) {
            comOffset_ += c->center_ * pose_.scale;
        }
        if (!solids.empty()) {
            comOffset_ /= static_cast<float>(solids.size());
        }

        btCollisionShape* shape = nullptr;
        // A single solid needs no compound: its centre is the centre of mass, so its offset stays
        // zero.
        if (solids.size() == 1) {
            shape = solids[0]->shape_.get();
        } else if (solids.empty()) {
            // Bullet needs a shape for every body; the empty one lets a body without solids still
            // move.
            body->ownShape_ = std::make_unique<btEmptyShape>();
            shape = body->ownShape_.get();
        } else {
            // The compound only points at the child shapes; the colliders own them and must keep
            // them as long as it exists.
            auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(solids.size()));
            for (Collider* c : solids) {
                c->offset_ = c->center_ * pose_.scale - comOffset_;
                compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(c->offset_)),
                                        c->shape_.get());
            }
            shape = compound.get();
            body->ownShape_ = std::move(compound);
        }

        const bool dynamic = !body->isKinematic_;
        // Bullet takes mass 0 as immovable, which keeps forces and contacts from pushing a
        // kinematic body.
        const float mass = dynamic ? body->mass_ : 0.0f;
        btVector3 inertia(0, 0, 0);
        if (dynamic) {
            if (solids.empty()) {
                inertia = btVector3(1, 1, 1) * (0.4f * mass);  // a unit sphere's, so it can still turn
            } else {
                shape->calculateLocalInertia(mass, inertia);
            }
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        // Bullet places a body by its centre of mass, the node by its origin; WriteBack undoes
        // this shift.
        info.m_startWorldTransform = ToBt(pose_.position + pose_.rotation * comOffset_, pose_.rotation);
        info.m_linearDamping = Damping(body->drag_);
        info.m_angularDamping = Damping(body->angularDrag_);
        body->rigid_ = std::make_unique<btRigidBody>(info);
        btRigidBody& rb = *body->rigid_;
        if (!dynamic) {
            // Without the static flag Bullet keeps deriving a kinematic body's velocity from its moves.
            rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
            // A sleeping kinematic body would stop passing its motion on to what it touches.
            rb.setActivationState(DISABLE_DEACTIVATION);
        }
        if (!body->useGravity_) {
            // Has to be set before addRigidBody, which otherwise gives the body the world's
            // gravity.
            rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        }
        rb.setLinearFactor(LinearFactor(body->constraints_));
        rb.setAngularFactor(AngularFactor(body->constraints_));
        rb.setUserPointer(this);
        // Tells ColliderOf and the contact tracker that this object stands for the node's solids
        // and not for one collider.
        rb.setUserIndex(-1);
        rb.setUserIndex2(kRoleHasBody | (dynamic ? kRoleDynamic : 0));
        // Mask 0 lets a body without solids collide with nothing.
        world.addRigidBody(&rb, group, solids.empty() ? 0 : mask);
        if (!body->useGravity_) {
            rb.setGravity(btVector3(0, 0, 0));
        }
        // Restores the motion saved by Unbuild, with the frozen axes masked out. A force that was
        // waiting is applied once and cleared, so that a later rebuild does not add it again.
        if (dynamic) {
            rb.setLinearVelocity(ToBt(body->MaskLinear(body->velocity_)));
            rb.setAngularVelocity(ToBt(body->MaskAngular(body->angularVelocity_)));
            if (body->pendingForce_ != glm::vec3(0.0f)) {
                rb.applyCentralForce(ToBt(body->pendingForce_));
                body->pendingForce_ = glm::vec3(0.0f);
            }
        }
        for (Collider* c : solids) {
            c->carrier_ = &rb;
        }
    }

    for (size_t i = 0; i < colliders.size(); ++i) {
        Collider* c = colliders[i];
        // Already part of the rigid body; an object of its own would put the shape into the world
        // twice.
        if (body && !c->isTrigger_) {
            continue;
        }
        c->object_ = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *c->object_;
        o.setCollisionShape(c->shape_.get());
        o.setWorldTransform(ToBt(ColliderPosition(*c), pose_.rotation));
        // The no-response flag lets a trigger be overlapped without pushing anything.
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                            (c->isTrigger_ ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o.setUserPointer(this);
        // This is the position in colliders, so that list must keep its order for as long as the
        // object exists.
        o.setUserIndex(static_cast<int>(i));
        o.setUserIndex2((c->isTrigger_ ? kRoleTrigger : 0) | (body ? kRoleHasBody : 0));
        world.addCollisionObject(&o, group, mask);
        if (!c->isTrigger_) {
            // Static ground sleeps, as Bullet's own static bodies do: a resting body on it then costs
            // no narrow phase at all. Moving it by code wakes what touches it (see Sync).
            o.setActivationState(ISLAND_SLEEPING);
        }
        c->carrier_ = &o;
    }
    built_ = true;
    return true;
}

// Must run before body or colliders changes, because it finds what to remove through them. Does
// nothing when not built, so it may be called twice.
void NodeProxy::Unbuild(btDiscreteDynamicsWorld& world) {
    if (!built_) {
        return;
    }
    if (body && body->rigid_) {
        btRigidBody& rb = *body->rigid_;
        if (!body->isKinematic_) {
            // Read before the rigid body is destroyed; Build starts the next one with these
            // values.
            body->velocity_ = ToGlm(rb.getLinearVelocity());
            body->angularVelocity_ = ToGlm(rb.getAngularVelocity());
        }
        // The world holds raw pointers, so each object is removed from it before being freed, and
        // the shapes go after the objects that use them.
        world.removeRigidBody(&rb);
        body->rigid_.reset();
        body->ownShape_.reset();
    }
    for (Collider* c : colliders) {
        if (c->object_) {
            world.removeCollisionObject(c->object_.get());
            c->object_.reset();
        }
        c->shape_.reset();
        // From here on GetWorldPose reports false for this collider.
        c->carrier_ = nullptr;
    }
    solids.clear();
    built_ = false;
}

// Moves the objects that belong to single colliders to pose_; solids inside a rigid body have none
// and are passed over.
void NodeProxy::PlaceOwnObjects(btDiscreteDynamicsWorld& world, bool includeSolids) {
    for (Collider* c : colliders) {
        if (c->object_ && (includeSolids || c->isTrigger_)) {
            c->object_->setWorldTransform(ToBt(ColliderPosition(*c), pose_.rotation));
            // Setting the transform does not touch the broadphase, which would go on finding pairs
            // at the old place.
            world.updateSingleAabb(c->object_.get());
            if (!c->isTrigger_) {
                WakeTouching(world, *c->object_);
            }
        }
    }
}

// Without this a box asleep on a floor would hang in the air once the floor is moved away. Looks
// through all manifolds in the world, so the cost grows with the number of contacts, not with the
// size of this node.
void NodeProxy::WakeTouching(btDiscreteDynamicsWorld& world, const btCollisionObject& object) {
    btDispatcher& dispatcher = *world.getDispatcher();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        // Picks the opposite side of the manifold, or null if the object is on neither side.
        const btCollisionObject* other = m->getBody0() == &object   ? m->getBody1()
                                         : m->getBody1() == &object ? m->getBody0()
                                                                    : nullptr;
        if (other && !other->isStaticOrKinematicObject() && !other->isActive()) {
            const_cast<btCollisionObject*>(other)->activate(true);
        }
    }
}

NodeProxy::SyncResult NodeProxy::Sync(btDiscreteDynamicsWorld& world) {
    // Group and mask were fixed when the objects were added, so a new layer takes a rebuild.
    if (node_.Layer() != layer_) {
        return SyncResult::NeedsRebuild;
    }
    const uint64_t stamp = ChainStamp();
    if (stamp == stamp_) {
        return SyncResult::Unchanged;
    }
    // Stored before the pose is checked, so a bad pose is handled once and not again at each call
    // until something changes.
    stamp_ = stamp;
    const NodePose now = ComputeNodePose(node_);
    // Scale is built into the shapes and cannot be changed by moving them. A NaN scale also
    // differs here and is then refused by Build.
    if (now.scale != pose_.scale) {
        return SyncResult::NeedsRebuild;
    }
    // The stamp can change while the pose does not, for example when a value is set and put back;
    // a sleeping body is then left asleep.
    if (now.position == pose_.position && now.rotation == pose_.rotation) {
        return SyncResult::Unchanged;
    }
    if (!Finite(now)) {
        if (!badPoseLogged_) {
            badPoseLogged_ = true;
            Log::Error("Physics: node '" + node_.Name() +
                       "' was given a non-finite position or rotation; physics keeps its last good pose");
        }
        // pose_ keeps the last good values, and the objects stay where they are.
        return SyncResult::BadPose;
    }
    badPoseLogged_ = false;
    pose_ = now;
    if (body && body->rigid_) {
        btRigidBody& rb = *body->rigid_;
        const btTransform t = ToBt(pose_.position + pose_.rotation * comOffset_, pose_.rotation);
        // For a kinematic body the interpolation transform stays at the old pose, and Bullet
        // derives the velocity from the difference.
        rb.setWorldTransform(t);
        if (!body->isKinematic_) {
            // A teleport, not a move: no velocity comes of it, and the body keeps the one it had.
            rb.setInterpolationWorldTransform(t);
            // A body asleep at its old place would otherwise stay frozen at the new one, even in
            // mid-air.
            rb.activate(true);
        }
        // A body without solid shapes touches nothing: its bounds need no broadphase update.
        if (!solids.empty()) {
            world.updateSingleAabb(&rb);
        }
    }
    PlaceOwnObjects(world, true);
    return SyncResult::Teleported;
}

bool NodeProxy::WriteBack(btDiscreteDynamicsWorld& world) {
    // A sleeping body has not moved, so its node is left untouched.
    if (!HasDynamicBody() || !body->rigid_->isActive()) {
        return false;
    }
    const btTransform& t = body->rigid_->getWorldTransform();
    const RigidbodyConstraints c = body->constraints_;
    // With all rotation frozen the node's own value is kept, so that converting to Bullet's matrix
    // and back cannot make it drift.
    const glm::quat rotation =
        HasAll(c, RigidbodyConstraints::FreezeRotation) ? pose_.rotation : ToGlm(t.getRotation());
    // Undoes the shift made in Build: with comOffset_ at x = 1, no rotation and the body at x = 5,
    // the node is at x = 4.
    glm::vec3 position = ToGlm(t.getOrigin()) - rotation * comOffset_;
    const RigidbodyConstraints axes[3] = {RigidbodyConstraints::FreezePositionX,
                                          RigidbodyConstraints::FreezePositionY,
                                          RigidbodyConstraints::FreezePositionZ};
    // A frozen axis keeps the node's earlier value, so neither rounding nor an offset that turns
    // with the body moves the node along it.
    for (int i = 0; i < 3; ++i) {
        if (HasAll(c, axes[i])) {
            position[i] = pose_.position[i];
        }
    }
    Transform& tr = node_.GetTransform();
    // For a root node local and world pose are the same, so the values are set directly without
    // going through a parent.
    if (tr.Parent()) {
        tr.SetPosition(position);
        if (rotation != pose_.rotation) {
            tr.SetRotation(rotation);
        }
    } else {
        tr.SetLocalPosition(position);
        if (rotation != pose_.rotation) {
            tr.SetLocalRotation(rotation);
        }
    }
    // What the node now reports is the pose to compare with before the next step, so that rounding
    // through a parent's inverse does not read as a move by code.
    pose_ = ComputeNodePose(node_);
    stamp_ = ChainStamp();
    // Takes the node's triggers along with the body; its solids are part of the body and have
    // moved already.
    PlaceOwnObjects(world, false);
    return true;
}

// Bullet refreshes bounds at the start of a step, before it moves the bodies, so afterwards they
// lag behind the pose. Sleeping bodies have not moved and are skipped.
void NodeProxy::RefreshBodyBounds(btDiscreteDynamicsWorld& world) {
    if (HasDynamicBody() && body->rigid_->isActive()) {
        world.updateSingleAabb(body->rigid_.get());
    }
}

}  // namespace th
