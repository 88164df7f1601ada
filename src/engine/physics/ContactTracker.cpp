/*
 * Finds out which colliders touch after a step and tells the components on their nodes. Collect
 * fills current_ from Bullet's broadphase pairs (triggers) and contact manifolds (solids), then
 * sorts it and merges it to one record per pair. Dispatch merges that list with active_, the pairs
 * of the step before, to sort out which ended, began or went on, and then runs the hooks. Hooks
 * may disable colliders, which comes back in through DropCollider, so a pair is marked dead rather
 * than erased, and each step of the dispatch checks that mark.
 */
#include "engine/physics/ContactTracker.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Node.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/NodeProxy.h"
#include "engine/physics/ShapeOverlap.h"

namespace th {
namespace {

// Asked just before each call, so a component switched off by an earlier hook in the same walk is
// skipped.
bool Listening(const Component& c, unsigned hook) {
    return (c.HookMask() & hook) && c.IsActiveAndEnabled();
}

// Components a hook adds to the node while we walk it hear from the next step on.
template <class F>
void ForEachListener(const Collider& self, unsigned hook, F&& call) {
    const Node& node = self.GetNode();
    if (node.IsDestroying()) {
        return;
    }
    const auto& components = node.Components();
    const size_t count = components.size();
    // Walks by index because a hook may add components and move the vector's storage. The count
    // taken at the start leaves out new ones; the second test covers a list that shrank.
    for (size_t i = 0; i < count && i < components.size(); ++i) {
        Component* c = components[i].get();
        if (Listening(*c, hook)) {
            call(*c);
        }
    }
}

void CallTrigger(const Collider& self, Collider& other, void (Component::*hook)(Collider&)) {
    ForEachListener(self, kHookTrigger, [&](Component& c) { (c.*hook)(other); });
}

}  // namespace

// Orders by smaller id, then larger id, then solid before trigger: (3,7) solid, (3,7) trigger,
// (3,9) solid. It must use the same three fields as SameKey, or equal pairs would not end up side
// by side for Collect to merge.
bool ContactTracker::Before(const Pair& x, const Pair& y) {
    if (x.idA != y.idA) {
        return x.idA < y.idA;
    }
    if (x.idB != y.idB) {
        return x.idB < y.idB;
    }
    return x.trigger < y.trigger;
}

// The trigger flag is part of the key, so a pair that changes from solid to trigger ends as one
// pair and begins as another.
bool ContactTracker::SameKey(const Pair& x, const Pair& y) {
    return x.idA == y.idA && x.idB == y.idB && x.trigger == y.trigger;
}

void ContactTracker::Add(Collider* c0, Collider* c1, bool trigger, const glm::vec3& point,
                         const glm::vec3& normalOn0, float depth, float impulse) {
    // ColliderOf gives null when an index matches no collider; such a contact is dropped.
    if (!c0 || !c1) {
        return;
    }
    Pair p;
    // Puts the smaller id in a, so a pair has the same key whichever way round Bullet lists it.
    // With ids 7 and 3, a is the collider with id 3 and the normal is flipped, so that it still
    // points from b toward a.
    const bool inOrder = c0->Id() < c1->Id();
    p.a = inOrder ? c0 : c1;
    p.b = inOrder ? c1 : c0;
    p.idA = p.a->Id();
    p.idB = p.b->Id();
    p.trigger = trigger;
    p.point = point;
    p.normalOnA = inOrder ? normalOn0 : -normalOn0;
    p.depth = depth;
    p.impulse = impulse;
    current_.push_back(p);
}

void ContactTracker::CollectTriggers(btOverlappingPairCache& pairs) {
    btBroadphasePairArray& array = pairs.getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i) {
        const btBroadphasePair& pair = array[i];
        const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        // The roles are combined with a bitwise or: one trigger in the pair is enough to go on.
        if (((o0->getUserIndex2() | o1->getUserIndex2()) & kRoleTrigger) == 0) {
            continue;
        }
        const auto* p0 = static_cast<const NodeProxy*>(o0->getUserPointer());
        const auto* p1 = static_cast<const NodeProxy*>(o1->getUserPointer());
        // Pairs that no component listens to are dropped before the costly shape tests.
        if (!p0 || !p1 || ((p0->listenMask | p1->listenMask) & kHookTrigger) == 0) {
            continue;
        }
        // A trigger is always its own object; the other side may be a body with several solid shapes.
        auto shapesOf = [](const btCollisionObject& o, const NodeProxy& p, auto&& each) {
            // An index of 0 or more marks an object made for a single collider; a rigid body has
            // -1 and stands for all the solids of its node.
            if (o.getUserIndex() >= 0) {
                each(p.ColliderOf(o, -1));
            } else {
                for (Collider* c : p.solids) {
                    each(c);
                }
            }
        };
        shapesOf(*o0, *p0, [&](Collider* c0) {
            shapesOf(*o1, *p1, [&](Collider* c1) {
                if (!c0 || !c1) {
                    return;
                }
                const PlacedShape s0 = NodeProxy::Placed(*c0);
                const PlacedShape s1 = NodeProxy::Placed(*c1);
                // The broadphase only knows that the bounding boxes meet, so the real shapes are
                // tested here at the poses their carriers have now.
                if (ShapesOverlap(s0, s1)) {
                    // Trigger hooks receive only the other collider, so the midpoint and the zeros
                    // are just fillers for the record.
                    Add(c0, c1, true, 0.5f * (s0.position + s1.position), glm::vec3(0.0f), 0.0f, 0.0f);
                }
            });
        });
    }
}

void ContactTracker::CollectContacts(btDispatcher& dispatcher) {
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // Bullet can keep a manifold for two objects whose bounds meet though they have no contact
        // point.
        if (points == 0) {
            continue;
        }
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const auto* p0 = static_cast<const NodeProxy*>(o0->getUserPointer());
        const auto* p1 = static_cast<const NodeProxy*>(o1->getUserPointer());
        if (!p0 || !p1 || ((p0->listenMask | p1->listenMask) & kHookCollision) == 0) {
            continue;
        }
        // Bullet's normal on body 1 points toward body 0. A body with several shapes tells the touched
        // one by the contact's child index.
        const bool compound0 = o0->getUserIndex() < 0 && p0->solids.size() > 1;
        const bool compound1 = o1->getUserIndex() < 0 && p1->solids.size() > 1;
        // With one shape on each side, every point belongs to the same pair, so one record does:
        // the deepest point and the sum of the impulses.
        if (!compound0 && !compound1) {
            int deepest = 0;
            float impulse = 0.0f;
            for (int k = 0; k < points; ++k) {
                impulse += m->getContactPoint(k).getAppliedImpulse();
                // Distance is negative when the shapes penetrate, so the smallest is the deepest:
                // -0.02 wins over 0.01.
                if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance()) {
                    deepest = k;
                }
            }
            const btManifoldPoint& pt = m->getContactPoint(deepest);
            Add(p0->ColliderOf(*o0, -1), p1->ColliderOf(*o1, -1), false,
                ToGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                ToGlm(pt.m_normalWorldOnB), pt.getDistance(), impulse);
            continue;
        }
        // Points of one manifold may touch different child shapes, so each point becomes its own
        // record; Collect merges those that share a pair.
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            Add(p0->ColliderOf(*o0, pt.m_index0), p1->ColliderOf(*o1, pt.m_index1), false,
                ToGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                ToGlm(pt.m_normalWorldOnB), pt.getDistance(), pt.getAppliedImpulse());
        }
    }
}

// Must run after the step and before Dispatch, which relies on current_ being sorted and free of
// duplicates.
void ContactTracker::Collect(btDispatcher& dispatcher, btOverlappingPairCache& pairs) {
    current_.clear();
    CollectTriggers(pairs);
    CollectContacts(dispatcher);
    // One record per pair: the deepest contact, the impulses summed.
    std::sort(current_.begin(), current_.end(), Before);
    // Compacts in place: out never passes i, so no record is overwritten before it has been read.
    size_t out = 0;
    for (size_t i = 0; i < current_.size(); ++i) {
        if (out > 0 && SameKey(current_[out - 1], current_[i])) {
            Pair& kept = current_[out - 1];
            kept.impulse += current_[i].impulse;
            // The deeper record replaces the point and normal but keeps the running sum. Depth
            // -0.01 with impulse 2, then -0.03 with impulse 5, leaves the second point with
            // impulse 7.
            if (current_[i].depth < kept.depth) {
                const float impulse = kept.impulse;
                kept = current_[i];
                kept.impulse = impulse;
            }
        } else {
            current_[out++] = current_[i];
        }
    }
    current_.resize(out);
}

void ContactTracker::Exit(Pair& pair, bool toA, bool toB) {
    Collider& a = *pair.a;
    Collider& b = *pair.b;
    if (toA) {
        CallTrigger(a, b, &Component::OnTriggerExit);
    }
    if (toB) {
        CallTrigger(b, a, &Component::OnTriggerExit);
    }
}

void ContactTracker::Enter(size_t index) {
    // active_ does not change shape during Dispatch, so the reference stays valid across hooks.
    Pair& p = active_[index];
    // Set before the hooks run: if one of them drops a collider of this pair, DropCollider then
    // sends Exit to this side and not to the other, which has not heard Enter.
    p.enteredA = true;
    if (p.trigger) {
        CallTrigger(*p.a, *p.b, &Component::OnTriggerEnter);
    } else {
        const Collision hit{p.b, p.b->AttachedRigidbody(), p.point, p.normalOnA, p.impulse};
        ForEachListener(*p.a, kHookCollision, [&](Component& c) { c.OnCollisionEnter(hit); });
    }
    // A hook on the first side may have ended the pair; the second side then hears nothing of it.
    if (p.dead) {
        return;
    }
    p.enteredB = true;
    if (p.trigger) {
        CallTrigger(*p.b, *p.a, &Component::OnTriggerEnter);
    } else {
        // The same contact seen from b: the other collider is now a, and the normal is reversed to
        // point toward b.
        const Collision hit{p.a, p.a->AttachedRigidbody(), p.point, -p.normalOnA, p.impulse};
        ForEachListener(*p.b, kHookCollision, [&](Component& c) { c.OnCollisionEnter(hit); });
    }
}

// Works in two phases: first the lists are merged without running a hook, then the hooks run over
// the finished lists.
void ContactTracker::Dispatch() {
    // Merge last step's pairs with this step's, both sorted by key.
    next_.clear();
    exits_.clear();
    size_t i = 0;
    size_t j = 0;
    while (i < active_.size() || j < current_.size()) {
        // A dead pair has already had its Exits. Passing over it also means that a collider that
        // came back and touches again is treated as a new pair and hears Enter.
        if (i < active_.size() && active_[i].dead) {
            ++i;
        } else if (j == current_.size() || (i < active_.size() && Before(active_[i], current_[j]))) {
            const Pair& old = active_[i++];
            // Solid pairs have no exit hook and simply drop out of the list.
            if (old.trigger && (old.enteredA || old.enteredB)) {
                exits_.push_back(old);
            }
        } else if (i == active_.size() || Before(current_[j], active_[i])) {
            next_.push_back(current_[j++]);
        } else {
            // Still touching: takes this step's contact data but keeps who has heard Enter.
            // Without these flags Enter would be sent again at every step.
            Pair p = current_[j++];
            p.enteredA = active_[i].enteredA;
            p.enteredB = active_[i].enteredB;
            ++i;
            next_.push_back(p);
        }
    }
    // Swapped in before any hook runs, so that a DropCollider called from a hook finds this step's
    // pairs.
    active_.swap(next_);

    for (Pair& p : exits_) {
        Exit(p, p.enteredA, p.enteredB);
    }
    for (size_t k = 0; k < active_.size(); ++k) {
        Pair& p = active_[k];
        if (p.dead) {
            continue;
        }
        if (!p.enteredA && !p.enteredB) {
            // Reached by new pairs only; a solid pair that has been reported gets no further calls
            // while it lasts.
            Enter(k);
        } else if (p.trigger) {
            CallTrigger(*p.a, *p.b, &Component::OnTriggerStay);
            if (!p.dead) {
                CallTrigger(*p.b, *p.a, &Component::OnTriggerStay);
            }
        }
    }
}

void ContactTracker::DropCollider(const Collider& collider) {
    for (size_t k = 0; k < active_.size(); ++k) {
        Pair& p = active_[k];
        if (p.dead || (p.a != &collider && p.b != &collider)) {
            continue;
        }
        // Marked before the Exit hooks run, so that a nested call for either collider passes over
        // this pair and Exit is not sent twice.
        p.dead = true;
        if (p.trigger) {
            Exit(p, p.enteredA, p.enteredB);
        }
    }
}

// Runs no hooks. It erases from all four lists, which shifts their records, so it must not be
// called while Dispatch or DropCollider is walking them.
void ContactTracker::Forget(const Collider& collider) {
    auto refers = [&](const Pair& p) { return p.a == &collider || p.b == &collider; };
    std::erase_if(current_, refers);
    std::erase_if(active_, refers);
    std::erase_if(next_, refers);
    std::erase_if(exits_, refers);
}

}  // namespace th
