#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace th {

class Template;
class Node;
class Scene;

/// A designer field that names another template file. Shared and immutable once loaded.
class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(std::shared_ptr<const Template> t) : template_(std::move(t)) {}

    const Template* Get() const { return template_.get(); }
    explicit operator bool() const { return template_ != nullptr; }
    /// The file it was loaded from ("" when empty).
    const std::string& Path() const;

    /// A copy under `parent` (null: a root), keeping the template's local placement; null with a logged
    /// error when empty.
    Node* Instantiate(Scene& scene, Node* parent = nullptr) const;
    /// A copy under `parent` whose root stands at the world `position` and `rotation`.
    Node* Instantiate(Scene& scene, const glm::vec3& position, const glm::quat& rotation,
                      Node* parent = nullptr) const;

    friend bool operator==(const TemplateRef& a, const TemplateRef& b) { return a.template_ == b.template_; }

private:
    std::shared_ptr<const Template> template_;
};

}  // namespace th
