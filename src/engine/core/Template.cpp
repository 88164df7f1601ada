/*
 * Turns a template's flat list of node entries into live nodes in a scene, directly or through a
 * reference whose template may still have to be resolved. Build works in passes, creating nodes,
 * applying fields, placing the first root and then waking the copies, because fields may refer to
 * nodes created later in the list. A TemplateRef obtains its template first, and logs an error and
 * returns null when it gets none.
 */
#include "engine/core/Template.h"

#include "engine/core/DeferredTemplate.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateRef.h"
#include "engine/platform/Log.h"

namespace th {
namespace {

std::string Unusable(const TemplateRef& ref) {
    return ref ? "Instantiate: the template '" + ref.Path() + "' could not be loaded"
               : std::string("Instantiate: the template reference is empty");
}

}  // namespace

std::vector<Node*> Template::Build(Scene& scene, Node* parent, const glm::vec3* position,
                                   const glm::quat* rotation) const {
    std::vector<Node*> created;
    created.reserve(nodes_.size());
    std::vector<Node*> roots;
    scene.BeginBuild();
    // 1. Nodes and components, no hooks yet.
    for (const NodeEntry& e : nodes_) {
        // Entries must list a parent before its children, since the index reads a copy already in
        // created. With parents -1, 0, 0 the first node goes under the caller's parent and the
        // other two under created[0].
        Node* p = e.parent >= 0 ? created[static_cast<size_t>(e.parent)] : parent;
        Node* n = scene.CreateNode(e.name, p);
        n->SetTag(e.tag);
        n->SetLayer(e.layer);
        Transform& t = n->GetTransform();
        t.SetLocalPosition(e.position);
        t.SetLocalRotation(e.rotation);
        t.SetLocalScale(e.scale);
        n->SetActive(e.active);
        for (const ComponentEntry& c : e.components) {
            Component* comp = n->AttachComponent(c.type->create(), c.type->hookMask);
            comp->SetEnabled(c.enabled);
        }
        created.push_back(n);
        if (e.parent < 0) {
            roots.push_back(n);
        }
    }
    // 2. Fields, now that every reference target exists.
    InstantiateContext ic(scene, created, file_);
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const auto& comps = nodes_[i].components;
        for (size_t k = 0; k < comps.size(); ++k) {
            if (comps[k].apply) {
                // Entry k finds its component by position alone, which holds because the first
                // pass attached them in listed order.
                comps[k].apply(*created[i]->Components()[k], ic);
            }
        }
    }
    // 3. Placement of the root in the world.
    if (position && !roots.empty()) {
        // Runs after the entry's local pose was set, so the world pose replaces it; further roots
        // keep theirs. Testing position alone is enough because callers pass both pointers or
        // neither.
        roots[0]->GetTransform().SetPosition(*position);
        roots[0]->GetTransform().SetRotation(*rotation);
    }
    // 4. Awake and OnEnable in creation order.
    scene.EndBuild(nullptr);
    for (Node* r : roots) {
        scene.WakeCreated(r);
    }
    return roots;
}

std::vector<Node*> Template::InstantiateRoots(Scene& scene, Node* parent) const {
    return Build(scene, parent, nullptr, nullptr);
}

Node* Template::Instantiate(Scene& scene, Node* parent) const {
    std::vector<Node*> roots = Build(scene, parent, nullptr, nullptr);
    // Further roots are still built and woken, but not returned; a template without nodes gives
    // null.
    return roots.empty() ? nullptr : roots.front();
}

Node* Template::Instantiate(Scene& scene, const glm::vec3& position, const glm::quat& rotation,
                            Node* parent) const {
    std::vector<Node*> roots = Build(scene, parent, &position, &rotation);
    return roots.empty() ? nullptr : roots.front();
}

static const std::string kNoPath;

const Template* TemplateRef::Get() const {
    return template_ ? template_.get() : Shared().get();
}

std::shared_ptr<const Template> TemplateRef::Shared() const {
    if (template_) {
        return template_;
    }
    return deferred_ ? deferred_->Resolve() : nullptr;
}

bool TemplateRef::Loaded() const {
    // An empty reference also answers true, as it has nothing deferred to wait for.
    return !deferred_ || deferred_->Tried();
}

const std::string& TemplateRef::Path() const {
    if (template_) {
        return template_->File();
    }
    // kNoPath has static lifetime, so the returned reference stays valid for an empty TemplateRef.
    return deferred_ ? deferred_->Path() : kNoPath;
}

Node* TemplateRef::Instantiate(Scene& scene, Node* parent) const {
    const Template* t = Get();
    if (!t) {
        Log::Error(Unusable(*this));
        return nullptr;
    }
    return t->Instantiate(scene, parent);
}

Node* TemplateRef::Instantiate(Scene& scene, const glm::vec3& position, const glm::quat& rotation,
                               Node* parent) const {
    const Template* t = Get();
    if (!t) {
        Log::Error(Unusable(*this));
        return nullptr;
    }
    return t->Instantiate(scene, position, rotation, parent);
}

}  // namespace th
