/*
 * Owns the nodes of a scene and drives component lifecycle and the frame. Components enter the
 * hook lists through RegisterComponent, are switched by ActivateComponent and DeactivateComponent,
 * and get Start from RunStarts before RunPass calls their per-frame hooks. Destroy merely queues
 * its target; ProcessDestroys runs the teardown hooks at the end of RunFrame and then frees
 * memory. The lists hold raw pointers to objects owned by nodes_ and by the nodes, so SweepFreed
 * must remove entries before the objects go.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <atomic>

#include "engine/platform/Log.h"
#include "engine/platform/Services.h"

namespace th {
namespace {
Scene* g_active = nullptr;

/// Visits the subtree of `top` depth first: `enter` before a node's children, `leave` after them.
/// Iterative (a tree of any depth), children by index (a child added by a visit is visited too).
template <class Enter, class Leave>
void WalkSubtree(Node* top, Enter&& enter, Leave&& leave) {
    std::vector<std::pair<Node*, size_t>> open;
    enter(top);
    open.emplace_back(top, 0);
    while (!open.empty()) {
        Node* node = open.back().first;
        const std::vector<Transform*>& children = node->GetTransform().Children();
        const size_t next = open.back().second++;
        if (next < children.size()) {
            Node* child = &children[next]->GetNode();
            enter(child);
            open.emplace_back(child, 0);
        } else {
            open.pop_back();
            leave(node);
        }
    }
}
std::vector<Scene*>& LiveScenes() {
    static std::vector<Scene*> scenes;
    return scenes;
}
}  // namespace

size_t Scene::NextServiceSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

Scene::Scene() {
    LiveScenes().push_back(this);
    if (!g_active) {
        g_active = this;
    }
}

Scene::~Scene() {
    // Every component hears OnDisable and OnDestroy before anything is freed, then services go last.
    tearingDown_ = true;
    try {
        for (Node* root : roots_) {
            MarkDestroying(root);
        }
        // An index loop, because a hook may create a node, which is appended to roots_.
        for (size_t i = 0; i < roots_.size(); ++i) {
            TearDown(roots_[i]);
        }
    } catch (...) {
        // Out of memory for the walk, or a hook that threw: the rest hear their hooks in storage order,
        // which needs no memory.
        for (size_t n = 0; n < nodes_.size(); ++n) {
            Node& node = *nodes_[n];
            node.destroying_ = true;
            for (size_t i = 0; i < node.components_.size(); ++i) {
                try {
                    // Components already torn down return at once, because destroyed_ is set
                    // before OnDestroy runs.
                    TearDownComponent(node.components_[i].get());
                } catch (...) {
                }
            }
        }
    }
    // Nothing is detached or unlisted one by one: everything goes.
    for (const auto& node : nodes_) {
        for (const auto& c : node->components_) {
            for (SceneService* service : servicesInOrder_) {
                try {
                    service->OnComponentFreed(*c);
                } catch (...) {
                }
            }
        }
    }
    updaters_.clear();
    fixedUpdaters_.clear();
    lateUpdaters_.clear();
    startQueue_.clear();
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    roots_.clear();
    nodes_.clear();
    auto& live = LiveScenes();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (g_active == this) {
        g_active = live.empty() ? nullptr : live.back();
    }
    serviceSlots_.clear();
}

Scene* Scene::Active() {
    return g_active;
}
void Scene::MakeActive() {
    g_active = this;
}

Node* Scene::CreateNode(std::string name, Node* parent) {
    auto node = std::make_unique<Node>(*this, std::move(name));
    Node* raw = node.get();
    // storageIndex_ must equal the node's position in nodes_; FreeSubtrees relies on it to remove
    // the node without a search.
    raw->storageIndex_ = nodes_.size();
    nodes_.push_back(std::move(node));
    roots_.push_back(raw);
    raw->activeInHierarchy_ = true;
    if (parent) {
        raw->transform_.SetParent(&parent->transform_, false);
    }
    return raw;
}

void Scene::ReparentNode(Node& node, Node* newParent) {
    // Reads the old parent from the transform, so this must run before the transform's parent
    // changes. Moving between two parents leaves roots_ as it is.
    const bool wasRoot = node.transform_.Parent() == nullptr;
    if (wasRoot && newParent) {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &node), roots_.end());
    } else if (!wasRoot && !newParent) {
        roots_.push_back(&node);
    }
}

int Scene::RootIndex(const Node& node) const {
    auto it = std::find(roots_.begin(), roots_.end(), &node);
    return it == roots_.end() ? -1 : static_cast<int>(it - roots_.begin());
}

Node* Scene::FindPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    const size_t slash = path.find('/');
    // For "/World/Door" the first part is "World", and the root of that name looks up "Door". The
    // first root with a matching name decides; a later one of the same name isn't tried.
    const std::string_view first = path.substr(0, slash);
    for (Node* root : roots_) {
        if (root->Name() == first) {
            return slash == std::string_view::npos ? root : root->Find(path.substr(slash + 1));
        }
    }
    return nullptr;
}

void Scene::RegisterComponent(Component* c) {
    const unsigned m = c->hookMask_;
    if (m & kHookUpdate) {
        updaters_.push_back(c);
    }
    if (m & kHookFixedUpdate) {
        fixedUpdaters_.push_back(c);
    }
    if (m & kHookLateUpdate) {
        lateUpdaters_.push_back(c);
    }
}

void Scene::ActivateComponent(Component* c) {
    // While a template copy is being built no hooks run here; EndBuild wakes the finished tree
    // instead.
    if (buildDepth_ > 0 || tearingDown_) {
        return;
    }
    Node& node = *c->node_;
    if (!c->enabled_ || !node.activeInHierarchy_ || node.destroying_) {
        return;
    }
    if (!c->awoken_) {
        // Set before the call, so an Awake that switches its own node off and on can't run a
        // second time.
        c->awoken_ = true;
        c->Awake();
        // Awake may have switched off the component or its node; OnEnable then waits for the next
        // activation.
        if (!c->enabled_ || !node.activeInHierarchy_) {
            return;
        }
    }
    if (!c->enabledState_) {
        c->enabledState_ = true;
        c->OnEnable();
        // Start runs at most once per component, and startQueued_ keeps one that is toggled
        // several times in a frame from being queued twice.
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            startQueue_.push_back(c);
        }
    }
}

void Scene::DeactivateComponent(Component* c) {
    if (!c->enabledState_) {
        return;
    }
    // Cleared first, so an OnDisable that leads back here doesn't run twice.
    c->enabledState_ = false;
    routines_.StopOwner(c);
    c->OnDisable();
}

void Scene::WakeSubtree(Node* node) {
    if (!node->activeInHierarchy_) {
        return;
    }
    // Index loops: a hook may add components or children while we walk.
    for (size_t i = 0; i < node->components_.size(); ++i) {
        ActivateComponent(node->components_[i].get());
    }
    for (int i = 0; i < node->transform_.ChildCount(); ++i) {
        WakeSubtree(&node->transform_.Children()[static_cast<size_t>(i)]->GetNode());
    }
}

void Scene::EndBuild(Node* builtRoot) {
    if (buildDepth_ > 0) {
        --buildDepth_;
    }
    // In nested builds only the outermost call, the one that brings the depth to 0, wakes nodes.
    if (buildDepth_ == 0 && builtRoot) {
        WakeSubtree(builtRoot);
    }
}

void Scene::MarkDestroying(Node* node) {
    WalkSubtree(
        node, [](Node* n) { n->destroying_ = true; }, [](Node*) {});
}

void Scene::Destroy(Node* node) {
    if (!node || node->destroying_ || &node->scene_ != this) {
        return;
    }
    MarkDestroying(node);
    // Queued descendants go with this node, so no queued node is ever freed by an earlier one.
    std::erase_if(destroyQueue_, [&](Node* q) { return q->transform_.IsChildOf(&node->transform_); });
    // Until ProcessDestroys runs, the node's enabled components still get their per-frame hooks;
    // the mark merely stops new activations.
    destroyQueue_.push_back(node);
}

void Scene::Destroy(Component* component) {
    if (!component || !component->node_ || &component->node_->scene_ != this) {
        return;
    }
    if (std::find(componentDestroyQueue_.begin(), componentDestroyQueue_.end(), component) ==
        componentDestroyQueue_.end()) {
        componentDestroyQueue_.push_back(component);
    }
}

void Scene::DestroyAll() {
    for (Node* root : roots_) {
        Destroy(root);
    }
}

void Scene::RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        RunFrame(Time::kHeadlessFrameTime);
    }
}

void Scene::RunSeconds(double seconds) {
    // The small tolerance absorbs rounding in a summed clock. With frames of 0.1 s, ten of them
    // add up to 0.9999999999999999, and without it RunSeconds(1) would run an eleventh.
    const double end = time_.UnscaledNow() + seconds - 1e-9;
    while (time_.UnscaledNow() < end) {
        RunFrame(Time::kHeadlessFrameTime);
    }
}

void Scene::RunStarts() {
    // Works on a copy, so a component enabled by one of these Start calls lands in the emptied
    // queue and starts next frame. RunPass uses the same scratch list, so a hook must not run a
    // frame itself.
    passScratch_.assign(startQueue_.begin(), startQueue_.end());
    startQueue_.clear();
    for (Component* c : passScratch_) {
        // Cleared even when Start is skipped, so a component that was switched off meanwhile is
        // queued again on its next activation.
        c->startQueued_ = false;
        if (c->enabledState_ && !c->started_) {
            c->started_ = true;
            c->Start();
        }
    }
}

void Scene::RunPass(const std::vector<Component*>& list, void (Component::*hook)()) {
    passScratch_.assign(list.begin(), list.end());
    for (Component* c : passScratch_) {
        // Checked at call time: a component switched off earlier in this pass is skipped, and one
        // first enabled after RunStarts waits for its Start next frame.
        if (c->enabledState_ && c->started_) {
            (c->*hook)();
        }
    }
}

void Scene::RunFrame(double frameSeconds) {
    time_.BeginFrame(frameSeconds);

    // 1. Input.
    input_.Sample();
    // 2. Start of components enabled since the last frame.
    RunStarts();
    // 3. Fixed steps.
    while (time_.BeginFixedStep()) {
        RunPass(fixedUpdaters_, &Component::FixedUpdate);
        for (size_t i = 0; i < servicesInOrder_.size(); ++i) {
            servicesInOrder_[i]->OnFixedStep();
        }
        time_.EndFixedStep();
    }
    // 4. Update.
    RunPass(updaters_, &Component::Update);
    // 5. Timers, then routines.
    timers_.Tick();
    routines_.Tick();
    // 6. Tweens.
    for (size_t i = 0; i < servicesInOrder_.size(); ++i) {
        servicesInOrder_[i]->OnTweenStep();
    }
    // 7. LateUpdate.
    RunPass(lateUpdaters_, &Component::LateUpdate);
    // 8. Render.
    for (size_t i = 0; i < servicesInOrder_.size(); ++i) {
        servicesInOrder_[i]->OnRender();
    }
    // 9. End of frame: destroys, services, then the frame's changed settings in one transaction.
    ProcessDestroys();
    for (size_t i = 0; i < servicesInOrder_.size(); ++i) {
        servicesInOrder_[i]->OnEndOfFrame();
    }
    Services::GetPrefs().Commit();
}

void Scene::TearDownComponent(Component* c) {
    if (c->destroyed_) {
        return;
    }
    DeactivateComponent(c);
    c->destroyed_ = true;
    // OnDestroy pairs with Awake, so a component that never woke doesn't get it.
    if (c->awoken_) {
        c->OnDestroy();
    }
    // The hooks above may have started new routines after DeactivateComponent stopped the earlier
    // ones.
    routines_.StopOwner(c);
}

// For a parent P with children A and B the order is P disabled, A disabled, A destroyed, B
// disabled, B destroyed, P destroyed.
void Scene::TearDown(Node* node) {
    // A node's own components are switched off before its children's, and destroyed after them.
    WalkSubtree(
        node,
        [&](Node* n) {
            for (size_t i = 0; i < n->components_.size(); ++i) {
                DeactivateComponent(n->components_[i].get());
            }
        },
        [&](Node* n) {
            for (size_t i = 0; i < n->components_.size(); ++i) {
                TearDownComponent(n->components_[i].get());
            }
        });
}

void Scene::ReleaseComponent(Component* c) {
    for (SceneService* s : servicesInOrder_) {
        s->OnComponentFreed(*c);
    }
    c->freed_ = true;
}

// Must run while the flagged objects are still in memory, since the tests read their flags. One
// pass per list covers any number of freed objects.
void Scene::SweepFreed() {
    const auto freed = [](const Component* c) { return c->freed_; };
    std::erase_if(updaters_, freed);
    std::erase_if(fixedUpdaters_, freed);
    std::erase_if(lateUpdaters_, freed);
    std::erase_if(startQueue_, freed);
    std::erase_if(componentDestroyQueue_, freed);
    const auto freeing = [](const Node* n) { return n->freeing_; };
    std::erase_if(roots_, freeing);
    std::erase_if(destroyQueue_, freeing);
}

void Scene::FreeSubtrees(const std::vector<Node*>& tops) {
    std::vector<Node*> freed;
    std::vector<Transform*> parents;
    for (Node* top : tops) {
        if (top->freeing_) {
            continue;  // below another top of this sweep
        }
        if (Transform* parent = top->transform_.Parent()) {
            parents.push_back(parent);
        }
        WalkSubtree(
            top,
            [&](Node* n) {
                n->freeing_ = true;
                freed.push_back(n);
                for (const auto& c : n->components_) {
                    ReleaseComponent(c.get());
                }
            },
            [](Node*) {});
    }
    SweepFreed();
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (Transform* parent : parents) {
        // A parent that is going too needs no clean-up; a surviving one drops its freed children
        // in one pass, which is why duplicates were removed above.
        if (!parent->GetNode().freeing_) {
            std::erase_if(parent->children_, [](const Transform* t) { return t->GetNode().freeing_; });
        }
    }
    // Children before their parents, as a subtree is taken down.
    for (auto it = freed.rbegin(); it != freed.rend(); ++it) {
        Node* node = *it;
        node->components_.clear();
        node->transform_.parent_ = nullptr;
        // Swap-remove from storage; the moved node learns its new index.
        const size_t index = node->storageIndex_;
        if (index < nodes_.size() && nodes_[index].get() == node) {
            if (index + 1 != nodes_.size()) {
                // Freeing B from [A, B, C, D] swaps it with D, sets D's index to 1 and pops B,
                // leaving [A, D, C].
                std::swap(nodes_[index], nodes_.back());
                nodes_[index]->storageIndex_ = index;
            }
            nodes_.pop_back();
        }
    }
}

void Scene::ProcessDestroys() {
    // Hooks of destroyed objects may destroy more; repeat until nothing is pending.
    for (int round = 0; round < 64 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
        // After 64 rounds, whatever the hooks still queue stays for the next frame, so an endless
        // chain of destroys can't hang this one.
        std::vector<Component*> components;
        // Swapped out, so that requests made by the hooks go into an empty queue instead of the
        // list being walked.
        components.swap(componentDestroyQueue_);
        for (Component* c : components) {
            TearDownComponent(c);
        }
        for (Component* c : components) {
            if (!c->freed_) {
                ReleaseComponent(c);
            }
        }
        // Must precede the erase below, which frees the components the lists point to.
        SweepFreed();
        for (Component* c : components) {
            Node& owner = *c->node_;
            auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                                   [&](const auto& p) { return p.get() == c; });
            if (it != owner.components_.end()) {
                owner.components_.erase(it);
                ++owner.componentsVersion_;
            }
        }
        std::vector<Node*> nodes;
        // Taken after the component hooks, so nodes they destroyed go in this same round.
        nodes.swap(destroyQueue_);
        for (Node* n : nodes) {
            TearDown(n);
        }
        // Freeing waits until the teardown hooks of the whole batch have run, so a hook may still
        // reach other nodes of it.
        FreeSubtrees(nodes);
    }
}

}  // namespace th
