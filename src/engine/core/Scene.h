#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/SceneService.h"
#include "engine/input/Input.h"
#include "engine/time/RoutineScheduler.h"
#include "engine/time/Time.h"
#include "engine/time/TimerService.h"

namespace th {

/// Owns every node of one running world and runs its frames.
///
/// The frame (`RunFrame`), in this order:
///  1. Input: the pointer and keys are sampled.
///  2. `Start` for components enabled since the last frame.
///  3. Fixed steps while fixed time + 0.02 s <= game time: `FixedUpdate`, then the services' fixed step
///     (the physics step with its trigger and contact callbacks).
///  4. `Update`.
///  5. Timers, then routine resumptions whose waits have passed.
///  6. Tweens.
///  7. `LateUpdate`.
///  8. Render (services that draw).
///  9. End of frame: deferred destroys, then the services' end of frame (the saved settings are committed).
/// Each pass calls components in the order they were created; `Start` runs in the order they were enabled.
/// Passes walk a snapshot: components created during a pass are first updated in the next frame, and
/// components destroyed during a pass stay valid until step 9.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene that static game services talk to: the most recently made active one that still exists
    /// (a new scene becomes active when none is).
    static Scene* Active();
    void MakeActive();

    /// A new active node with no components, under `parent` (null: a root), at the local origin.
    Node* CreateNode(std::string name, Node* parent = nullptr);
    /// Deferred to the end of the frame; children go with their parent. Safe to call twice.
    void Destroy(Node* node);
    void Destroy(Component* component);
    /// Destroys every root node at the next end of frame.
    void DestroyAll();

    void RunFrame(double frameSeconds);
    /// Runs `count` headless frames of exactly 1/60 s.
    void RunFrames(int count);
    /// Runs headless frames until at least `seconds` of unscaled time have passed.
    void RunSeconds(double seconds);

    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    TimerService& Timers() { return timers_; }
    RoutineScheduler& Routines() { return routines_; }
    Input& GetInput() { return input_; }

    const std::vector<Node*>& Roots() const { return roots_; }
    size_t NodeCount() const { return nodes_.size(); }
    /// Node by slash-separated path of names from a root: "/LevelRoot/Platform 1" (leading slash optional).
    Node* FindPath(std::string_view path) const;
    /// First component of type T on an active node, roots in order, each depth first.
    template <class T>
    T* FindFirst() const;
    template <class T>
    void FindAll(std::vector<T*>& out, bool includeInactive = false) const;

    /// The scene's service of type T, created on first use as `T(Scene&)`.
    template <class T>
    T& Service();
    template <class T>
    T* FindService() const;

    /// While a build is open, new components get no hooks; `EndBuild` then wakes the built subtree in
    /// creation order. Template instantiation uses this so that every field is set before any Awake.
    void BeginBuild() { ++buildDepth_; }
    void EndBuild(Node* builtRoot);
    bool Building() const { return buildDepth_ > 0; }
    /// Wakes a subtree built while a build was open (no effect while one still is).
    void WakeCreated(Node* root) {
        if (buildDepth_ == 0 && root) {
            WakeSubtree(root);
        }
    }

private:
    friend class Node;
    friend class Component;
    friend class Transform;

    void RegisterComponent(Component* c);
    void ActivateComponent(Component* c);
    void DeactivateComponent(Component* c);
    void WakeSubtree(Node* node);
    void ReparentNode(Node& node, Node* newParent);
    int RootIndex(const Node& node) const;
    void MarkDestroying(Node* node);

    void RunStarts();
    void RunPass(const std::vector<Component*>& list, void (Component::*hook)());
    void ProcessDestroys();
    void TearDown(Node* node);
    void TearDownComponent(Component* c);
    /// Frees the subtrees of `tops` (already torn down) at a cost linear in their nodes and in the
    /// scene's lists, however many there are: every list is swept once, not once per node.
    void FreeSubtrees(const std::vector<Node*>& tops);
    /// Tells the services that `c` goes and marks it for the next `SweepFreed`.
    void ReleaseComponent(Component* c);
    /// Drops every released component and freeing node from the scene's lists.
    void SweepFreed();

    static size_t NextServiceSlot();
    template <class T>
    static size_t ServiceSlot() {
        static const size_t slot = NextServiceSlot();
        return slot;
    }

    Time time_;
    TimerService timers_{time_};
    RoutineScheduler routines_{time_};
    Input input_;

    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<Node*> roots_;
    std::vector<Component*> updaters_;
    std::vector<Component*> fixedUpdaters_;
    std::vector<Component*> lateUpdaters_;
    std::vector<Component*> startQueue_;
    std::vector<Component*> passScratch_;
    std::vector<Node*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::deque<std::vector<Node*>> activationScratch_;  ///< deque: growing keeps outer levels in place
    size_t activationDepth_ = 0;
    std::vector<std::unique_ptr<SceneService>> serviceSlots_;
    std::vector<SceneService*> servicesInOrder_;
    int buildDepth_ = 0;
    bool tearingDown_ = false;
};

template <class T>
T* Scene::FindFirst() const {
    for (Node* root : roots_) {
        if (T* t = root->GetComponentInChildren<T>(false)) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
void Scene::FindAll(std::vector<T*>& out, bool includeInactive) const {
    for (Node* root : roots_) {
        root->GetComponentsInChildren<T>(out, includeInactive);
    }
}

template <class T>
T& Scene::Service() {
    const size_t slot = ServiceSlot<T>();
    if (slot >= serviceSlots_.size()) {
        serviceSlots_.resize(slot + 1);
    }
    if (!serviceSlots_[slot]) {
        auto service = std::make_unique<T>(*this);
        servicesInOrder_.push_back(service.get());
        serviceSlots_[slot] = std::move(service);
    }
    return static_cast<T&>(*serviceSlots_[slot]);
}

template <class T>
T* Scene::FindService() const {
    const size_t slot = ServiceSlot<T>();
    return slot < serviceSlots_.size() ? static_cast<T*>(serviceSlots_[slot].get()) : nullptr;
}

}  // namespace th
