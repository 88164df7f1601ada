#pragma once

#include <mutex>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"

namespace game {

/// Base of the scene's managers: `Instance()` is the one T of the active scene. The instance is cached
/// and looked up afresh once it has been destroyed; when the scene has none, a "TempObj" node with a new
/// T (without any designer values) is made as a last resort. Null only when no scene is active.
template <class T>
class MonoSingleton : public th::Component {
public:
    static T* Instance() {
        if (T* cached = instance_.Get()) {
            return cached;
        }
        std::lock_guard<std::mutex> hold(lock_);
        th::Scene* scene = th::Scene::Active();
        if (!scene) {
            th::Log::Error("MonoSingleton: no active scene to find a manager in");
            return nullptr;
        }
        T* found = scene->FindFirst<T>();
        if (!found) {
            found = scene->CreateNode("TempObj")->AddComponent<T>();
        }
        instance_ = th::Ref<T>(found);
        return found;
    }

private:
    static inline th::Ref<T> instance_;
    static inline std::mutex lock_;
};

}  // namespace game
