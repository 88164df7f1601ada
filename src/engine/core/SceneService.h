#pragma once

namespace th {

class Node;
class Component;

/// A per-scene engine service (physics world, tweens, renderer, ...), created on first use through
/// `Scene::Service<T>()` and destroyed with the scene after every node. Its hooks run at fixed places of
/// the frame, services in creation order.
class SceneService {
public:
    virtual ~SceneService() = default;
    /// Frame step 3, after every component's `FixedUpdate` of this fixed step.
    virtual void OnFixedStep() {}
    /// Frame step 6.
    virtual void OnTweenStep() {}
    /// Frame step 8.
    virtual void OnRender() {}
    /// Frame step 9, after deferred destroys.
    virtual void OnEndOfFrame() {}
    /// Right before a component is freed (its OnDestroy has run), so the service can drop it.
    virtual void OnComponentFreed(Component& component) {}
};

}  // namespace th
