#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Schema.h"

namespace th {

/// A loaded, validated designer node tree (a template file, or the roots of a scene file).
/// Immutable; every copy is built from it by `Instantiate`.
class Template {
public:
    struct ComponentEntry {
        const ComponentType* type = nullptr;
        bool enabled = true;
        Applier<Component> apply;
    };
    struct NodeEntry {
        std::string name;
        std::string tag = "Untagged";
        int layer = 0;
        bool active = true;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        int parent = -1;  ///< index of the parent entry; -1 for a root
        std::vector<ComponentEntry> components;
    };

    Template(std::string file, std::vector<NodeEntry> nodes)
        : file_(std::move(file)), nodes_(std::move(nodes)) {}

    const std::string& File() const { return file_; }
    const std::vector<NodeEntry>& Nodes() const { return nodes_; }

    /// Builds a copy: nodes in creation order (depth first, node first), components in listed order, every
    /// field set and every in-template reference pointed into the copy, then `Awake`/`OnEnable` for what
    /// is active, in the same order. Returns the copies of the roots, each under `parent`.
    std::vector<Node*> InstantiateRoots(Scene& scene, Node* parent = nullptr) const;
    /// As above for a template with one root; with `position`/`rotation` the root is placed in the world.
    Node* Instantiate(Scene& scene, Node* parent = nullptr) const;
    Node* Instantiate(Scene& scene, const glm::vec3& position, const glm::quat& rotation, Node* parent) const;

private:
    std::vector<Node*> Build(Scene& scene, Node* parent, const glm::vec3* position,
                             const glm::quat* rotation) const;

    std::string file_;
    std::vector<NodeEntry> nodes_;
};

}  // namespace th
