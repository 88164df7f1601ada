/*
 * Builds queues of inactive copies up front, then lends them out by switching them on and off.
 * Awake fills poolDictionary from the definitions, SpawnFromPool looks for an inactive entry under
 * a tag, and the despawn calls only clear active flags. Entries therefore stay in their queue
 * while in use, and one whose object was destroyed stays too, so each walk checks for null.
 */
#include "game/services/PoolMananger.h"

#include <algorithm>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Schema.h"
#include "engine/core/Template.h"
#include "engine/platform/Log.h"

namespace game {

void PoolMananger::Pool::Describe(th::Schema<Pool>& s) {
    s.Field("tag", &Pool::tag);
    s.Field("prefab", &Pool::prefab);
    // These limits belong to the schema; InstantiatePool clamps again because code can fill the
    // public list directly.
    s.Field("size", &Pool::size).Min(0).Max(kMaxSize);
}

void PoolMananger::Describe(th::Schema<PoolMananger>& s) {
    s.Field("parent", &PoolMananger::parent).Doc("replaced at creation by the pool's own node");
    s.Field("pools", &PoolMananger::pools);
}

void PoolMananger::Awake() {
    if (!instance) {
        instance = this;
    }
    // Must precede InstantiatePool, which reads parent to place the copies.
    parent = &GetNode();
    InstantiatePool();
}

void PoolMananger::InstantiatePool() {
    poolDictionary.clear();
    th::Node* under = parent.Get();
    size_t pooledNodes = 0;
    size_t cutPools = 0;
    for (const Pool& pool : pools) {
        if (poolDictionary.contains(pool.tag)) {
            th::Log::Warning("Pool with tag " + pool.tag + " is defined twice; the first definition is used");
            continue;
        }
        PoolQueue queue;
        if (pool.size > kMaxSize) {
            th::Log::Warning("Pool with tag " + pool.tag + " asks for " + std::to_string(pool.size) +
                             " objects; it gets " + std::to_string(kMaxSize));
        }
        // Counts at least one node, so an empty or missing prefab still uses up budget.
        const size_t prefabNodes = pool.prefab ? std::max<size_t>(pool.prefab.Get()->Nodes().size(), 1) : 1;
        for (int32_t i = 0; i < std::min(pool.size, kMaxSize); ++i) {
            // With 20-node prefabs and three pools of 1024, the first two use 40960 nodes and the
            // third stops after 452 copies, at exactly 50000.
            if (pooledNodes + prefabNodes > kMaxPooledNodes) {
                // Only the first cut pool logs; a later pool with a smaller prefab may still fit.
                if (cutPools++ == 0) {
                    th::Log::Warning("Pool with tag " + pool.tag + " gets " + std::to_string(i) + " of its " +
                                     std::to_string(pool.size) + " objects, and later pools fewer or none: " +
                                     "the pools make at most " + std::to_string(kMaxPooledNodes) + " nodes");
                }
                break;
            }
            pooledNodes += prefabNodes;
            th::Node* copy = pool.prefab.Instantiate(GetScene(), under);
            if (!copy) {
                // An empty template was already reported; the tag stays, with fewer objects.
                break;
            }
            copy->SetActive(false);
            queue.Enqueue(copy);
        }
        // Stored even when empty, so a known tag that has no objects makes SpawnFromPool return
        // null without the unknown-tag warning.
        poolDictionary.emplace(pool.tag, std::move(queue));
    }
}

th::Node* PoolMananger::SpawnFromPool(std::string_view tag, const glm::vec3& position,
                                      const glm::quat& rotation) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) {
        th::Log::Warning("Pool with tag " + std::string(tag) + " doesn't exist!");
        return nullptr;
    }
    PoolQueue& queue = it->second;
    th::Node* found = nullptr;
    // The count is fixed first because each step re-queues what it takes. With A, B, C and A
    // active, B is returned and the queue becomes C, A, B.
    for (size_t i = 0, n = queue.Count(); i < n && !found; ++i) {
        th::Ref<th::Node> object = queue.Dequeue();
        th::Node* node = object.Get();
        queue.Enqueue(std::move(object));
        // An object destroyed from outside the pool is never handed out again.
        if (node && !node->IsDestroying() && !node->ActiveSelf()) {
            found = node;
        }
    }
    if (!found) {
        return nullptr;
    }
    found->SetActive(true);
    found->GetTransform().SetPosition(position);
    found->GetTransform().SetRotation(rotation);
    return found;
}

void PoolMananger::RecoverAll() {
    for (auto& [tag, queue] : poolDictionary) {
        for (size_t i = 0; i < queue.Count(); ++i) {
            if (th::Node* node = queue.At(i)) {
                node->SetActive(false);
            }
        }
    }
}

void PoolMananger::DespawnToPool(std::string_view tag) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) {
        th::Log::Warning("Pool with tag" + std::string(tag) + " doesn't exist!");
        return;
    }
    PoolQueue& queue = it->second;
    // Exactly one full turn, which brings the queue back to its starting order.
    for (size_t i = 0, n = queue.Count(); i < n; ++i) {
        th::Ref<th::Node> object = queue.Dequeue();
        th::Node* node = object.Get();
        queue.Enqueue(std::move(object));
        if (node && node->ActiveSelf()) {
            node->SetActive(false);
        }
    }
}

void PoolMananger::DelayDespawn(th::Node* g, float delayTime) {
    // Calls are independent: an object given a 2 second delay and reused after 1.5 is switched off
    // half a second into its second use.
    StartRoutine(DelaySetActiveFalse(g, delayTime));
}

// Takes the reference by value so that it lives in the coroutine across the wait and can be
// checked afterwards.
th::Routine PoolMananger::DelaySetActiveFalse(th::Ref<th::Node> g, float delayTime) {
    co_await th::WaitSeconds{delayTime};
    if (th::Node* node = g.Get()) {
        node->SetActive(false);
    }
}

}  // namespace game
