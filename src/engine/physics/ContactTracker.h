#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

class btDispatcher;
class btOverlappingPairCache;

namespace th {

class Collider;

/// Turns Bullet's contact manifolds into trigger Enter / Stay / Exit and contact Enter callbacks.
///
/// After each step `Collect` gathers the touching pairs whose nodes have a component overriding the hook,
/// and `Dispatch` compares them with the last step's: Exits first, then Enters and Stays, each in order
/// of the pair's (smaller, larger) collider ids; within a pair, the smaller id's node hears first. A hook
/// reaches every component of the node that overrides it and is active and enabled, on nodes not being
/// destroyed.
///
/// A trigger pair touches when the two shapes overlap exactly at their poses after the step (tested here
/// for the pairs Bullet's broadphase holds, so a body that moved more than a few centimetres into a
/// trigger in one step is found one step later). A solid pair touches while Bullet keeps a contact
/// between them (within 2 cm).
///
/// A collider that leaves the world (disabled, its node switched off or destroyed) ends its pairs at once:
/// every node that heard Enter for a trigger pair hears Exit then, with the leaving collider still valid.
class ContactTracker {
public:
    void Collect(btDispatcher& dispatcher, btOverlappingPairCache& pairs);
    void Dispatch();
    /// The collider left the world; may run Exit hooks (safe to call from inside a hook).
    void DropCollider(const Collider& collider);
    /// The collider is about to be freed: no record keeps its address.
    void Forget(const Collider& collider);

private:
    struct Pair {
        uint64_t idA = 0;  // idA < idB
        uint64_t idB = 0;
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        bool enteredA = false;  // a's node heard Enter
        bool enteredB = false;
        bool dead = false;  // ended early by DropCollider
        glm::vec3 point{0.0f};
        glm::vec3 normalOnA{0.0f};  // From b toward a.
        float depth = 0.0f;
        float impulse = 0.0f;
    };
    static bool Before(const Pair& x, const Pair& y);
    static bool SameKey(const Pair& x, const Pair& y);
    void Add(Collider* c0, Collider* c1, bool trigger, const glm::vec3& point, const glm::vec3& normalOn0,
             float depth, float impulse);
    void CollectTriggers(btOverlappingPairCache& pairs);
    void CollectContacts(btDispatcher& dispatcher);
    void Exit(Pair& pair, bool toA, bool toB);
    void Enter(size_t index);

    std::vector<Pair> current_;  // This step's touching pairs (sorted, unique after Collect).
    std::vector<Pair> active_;   // Pairs reported as touching; stable during Dispatch.
    std::vector<Pair> next_;
    std::vector<Pair> exits_;  // Pairs that stopped touching in this step.
};

}  // namespace th
