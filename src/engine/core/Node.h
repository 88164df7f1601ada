#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace th {

class Scene;

/// A scene object: name, tag, layer, its own active flag, a `Transform` and its components.
/// Nodes are created and owned by their `Scene` (`Scene::CreateNode`, template instantiation) and freed at
/// the end of the frame in which `Scene::Destroy` was called. A node is active in the hierarchy when its
/// own flag and every ancestor's are on.
class Node final : public Object {
public:
    Node(Scene& scene, std::string name);
    ~Node() override;

    Scene& GetScene() const { return scene_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    /// Physics layer index, 0..31.
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Switching on runs `Awake` (first time) and `OnEnable` on every component that becomes active, in
    /// creation order (node first, then children depth first); switching off runs `OnDisable`.
    void SetActive(bool active);
    /// True from the call of `Scene::Destroy` on this node or an ancestor until it is freed.
    bool IsDestroying() const { return destroying_; }

    Node* Parent() const;
    void SetParent(Node* parent, bool worldPositionStays = true);
    /// Descendant by slash-separated path of names; inactive nodes included; null if none.
    Node* Find(std::string_view path) const;
    int ChildCount() const { return transform_.ChildCount(); }
    /// Child at `index`, or null with a logged error.
    Node* GetChild(int index) const;

    /// Adds a new component. When the node is active in the hierarchy (and the scene is not building a
    /// template copy) the component gets `Awake` and `OnEnable` at once.
    template <class T>
    T* AddComponent();
    /// Takes a component built elsewhere (template loading). `hookMask` tells which hooks it overrides.
    Component* AttachComponent(std::unique_ptr<Component> component, unsigned hookMask);

    template <class T>
    T* GetComponent() const;
    /// First component of type T on this node or its descendants, depth first, this node first. Only
    /// active nodes are searched unless `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    /// Appends every component of type T on this node and its descendants, in the same order.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    /// Increases whenever a component is added to or removed from this node.
    unsigned ComponentsVersion() const { return componentsVersion_; }

private:
    friend class Scene;
    friend class Transform;
    void RefreshActiveInHierarchy();
    void PropagateActive(bool parentActive);
    template <class T, class F>
    bool VisitInChildren(bool includeInactive, F&& f) const;

    Scene& scene_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    bool freeing_ = false;  ///< its scene is freeing it in the current sweep
    size_t storageIndex_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    unsigned componentsVersion_ = 0;
};

template <class T>
T* Node::AddComponent() {
    return static_cast<T*>(AttachComponent(std::make_unique<T>(), HookMaskOf<T>()));
}

template <class T>
T* Node::GetComponent() const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) {
            return t;
        }
    }
    return nullptr;
}

template <class T, class F>
bool Node::VisitInChildren(bool includeInactive, F&& f) const {
    if (!includeInactive && !activeInHierarchy_) {
        return true;
    }
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) {
            if (!f(t)) {
                return false;
            }
        }
    }
    for (const Transform* child : transform_.Children()) {
        if (!child->GetNode().VisitInChildren<T>(includeInactive, f)) {
            return false;
        }
    }
    return true;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitInChildren<T>(includeInactive, [&](T* t) {
        found = t;
        return false;
    });
    return found;
}

template <class T>
void Node::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    VisitInChildren<T>(includeInactive, [&](T* t) {
        out.push_back(t);
        return true;
    });
}

template <class T>
T* Node::GetComponentInParent() const {
    for (const Node* n = this; n; n = n->Parent()) {
        if (T* t = n->GetComponent<T>()) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return node_->GetComponent<T>();
}

}  // namespace th
