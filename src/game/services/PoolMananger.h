#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateRef.h"
#include "engine/time/Routine.h"
#include "game/services/PoolQueue.h"

namespace th {
class Node;
template <class T>
class Schema;
}  // namespace th

namespace game {

/// The scene's pool of pre-made effect objects, grouped by text tag, so that short effects never create
/// or destroy objects during play.
///
/// Every object is made when the component is created (`Awake`) and lives as long as the pool. An object
/// is free exactly while its own active flag is off: an effect goes back to the pool by switching itself
/// off, and nothing is handed back explicitly. Each tag's queue is always a rotation of its creation
/// order: every walk takes objects from the front and appends them straight back to the end. Callers
/// reach the pool through `instance`, which reads empty once that pool is destroyed. Main thread only.
class PoolMananger : public th::Component {
public:
    /// Copies one tag may hold: far above what any effect needs, far below what memory can bear.
    static constexpr int32_t kMaxSize = 1024;
    /// Nodes the pools of one manager make, at most: every pool is made whole at creation, so a few
    /// big pools of big prefabs would otherwise take many times the memory of a whole level. The
    /// shipped pools make a few hundred.
    static constexpr size_t kMaxPooledNodes = 50000;
    /// One tag's definition, edited by designers.
    struct Pool {
        std::string tag;         ///< what callers ask for
        th::TemplateRef prefab;  ///< what each object is a copy of
        int32_t size = 0;        ///< how many copies are made, 0..kMaxSize; also the most active at once

        static void Describe(th::Schema<Pool>& s);
    };

    /// The first pool created in the scene while no live one was registered. Later pools still build
    /// their objects, but no caller reaches them.
    static inline th::Ref<PoolMananger> instance;

    /// Where the objects are made: this component's own node, set at creation (a designer value is
    /// replaced).
    th::Ref<th::Node> parent;
    /// Definitions, built in list order. A tag defined twice keeps its first definition (logged).
    std::vector<Pool> pools;
    /// One queue per tag, built from `pools` at creation.
    std::map<std::string, PoolQueue, std::less<>> poolDictionary;

    static void Describe(th::Schema<PoolMananger>& s);

    /// Registers `instance` if none is live, sets `parent`, then `InstantiatePool`.
    void Awake() override;

    /// Replaces `poolDictionary`: for each definition, `size` copies (at most `kMaxSize`, with a
    /// warning) of `prefab` under `parent`, each switched off at once (after its own creation hooks
    /// ran), in creation order. Copies that would take all pools past `kMaxPooledNodes` are not made
    /// (one warning; those tags keep fewer objects).
    void InstantiatePool();

    /// Hands out the first free object of `tag`, searching at most the whole queue from its front;
    /// every object inspected moves to the end. The object is switched on first (its activation logic
    /// runs where it stood), then put at the world `position` and `rotation`. Returns null when none is
    /// free (silently), or when the tag has no pool (warning "Pool with tag <tag> doesn't exist!").
    th::Node* SpawnFromPool(std::string_view tag, const glm::vec3& position, const glm::quat& rotation);

    /// Switches off every object of every tag; queue orders stay as they were.
    void RecoverAll();

    /// Switches off every object of `tag`, leaving its queue order as it was. An unknown tag logs the
    /// warning "Pool with tag<tag> doesn't exist!".
    void DespawnToPool(std::string_view tag);

    /// Switches `g` off after `delayTime` seconds of game time (held at time scale 0), whether or not it
    /// was handed out again meanwhile. Dropped if this component is switched off or destroyed first;
    /// nothing happens if `g` is gone by then. Refused (logged) while this component is off.
    void DelayDespawn(th::Node* g, float delayTime);

private:
    th::Routine DelaySetActiveFalse(th::Ref<th::Node> g, float delayTime);
};

}  // namespace game
