/*
 * Implements a scene node's layer, hierarchy and activation logic. Hierarchy calls go to the
 * Transform, whose result is mapped back to a node, and component lifecycle goes through the
 * Scene. SetActive changes the node's own flag; PropagateActive then recomputes the effective
 * flags below it and has the scene switch the affected components.
 */
#include "engine/core/Node.h"

#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/Log.h"

namespace th {

Node::Node(Scene& scene, std::string name) : scene_(scene), transform_(*this), name_(std::move(name)) {}

Node::~Node() = default;

void Node::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("Node '" + name_ + "': layer " + std::to_string(layer) + " is outside 0..31");
        return;
    }
    layer_ = layer;
}

Node* Node::Parent() const {
    Transform* p = transform_.Parent();
    return p ? &p->GetNode() : nullptr;
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    transform_.SetParent(parent ? &parent->transform_ : nullptr, worldPositionStays);
}

Node* Node::Find(std::string_view path) const {
    Transform* t = transform_.Find(path);
    return t ? &t->GetNode() : nullptr;
}

Node* Node::GetChild(int index) const {
    Transform* t = transform_.GetChild(index);
    return t ? &t->GetNode() : nullptr;
}

Component* Node::AttachComponent(std::unique_ptr<Component> component, unsigned hookMask) {
    Component* c = component.get();
    // The back pointer and hook mask must be set before the scene calls, since RegisterComponent
    // sorts by the mask and ActivateComponent reads the node. The component is also stored first,
    // so its Awake can already find it on the node.
    c->node_ = this;
    c->hookMask_ = hookMask;
    components_.push_back(std::move(component));
    ++componentsVersion_;
    scene_.RegisterComponent(c);
    scene_.ActivateComponent(c);
    return c;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

void Node::RefreshActiveInHierarchy() {
    const Node* parent = Parent();
    PropagateActive(parent ? parent->activeInHierarchy_ : true);
}

void Node::PropagateActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // Nothing effective changed, for example when a node below an inactive parent switches its own
    // flag, so no hooks run.
    if (now == activeInHierarchy_) {
        return;
    }
    // Flags of the subtree change first, then hooks run in creation order, so a hook sees the final
    // state of its neighbours.
    // Scratch lists are reused, one per nesting level (a hook may switch other nodes), so switching
    // objects on and off during play allocates nothing once the lists have grown.
    auto& pool = scene_.activationScratch_;
    const size_t depth = scene_.activationDepth_++;
    if (pool.size() <= depth) {
        pool.emplace_back();
    }
    std::vector<Node*>& changed = pool[depth];
    changed.clear();
    struct Walker {
        static void Collect(Node* n, bool parentOn, std::vector<Node*>& out) {
            const bool on = parentOn && n->activeSelf_;
            // An unchanged node ends the descent: a child whose own flag is off stays off whatever
            // its parent does, and so does everything below it.
            if (on == n->activeInHierarchy_) {
                return;
            }
            n->activeInHierarchy_ = on;
            out.push_back(n);
            for (Transform* child : n->transform_.Children()) {
                Collect(&child->GetNode(), on, out);
            }
        }
    };
    Walker::Collect(this, parentActive, changed);
    for (size_t k = 0; k < changed.size(); ++k) {
        Node* n = changed[k];
        for (size_t i = 0; i < n->components_.size(); ++i) {
            Component* c = n->components_[i].get();
            // The flag is read again here because an earlier hook may have switched this node back
            // since it was collected.
            if (n->activeInHierarchy_) {
                scene_.ActivateComponent(c);
            } else {
                scene_.DeactivateComponent(c);
            }
        }
    }
    --scene_.activationDepth_;
}

}  // namespace th
