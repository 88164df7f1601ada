#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace th {

class DeferredTemplate;
class Template;
class Node;
class Scene;

/// A designer field that names another template file. Shared and immutable once loaded.
///
/// A deferred reference (see `TemplateLibrary::Defer`) names a file that is read at its first use
/// (`Get` or `Instantiate`); a file that then fails to load is logged once, with its problems, and the
/// reference gives null from then on, as an empty one does.
class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(std::shared_ptr<const Template> t) : template_(std::move(t)) {}
    explicit TemplateRef(std::shared_ptr<DeferredTemplate> d) : deferred_(std::move(d)) {}

    /// The template; reads a deferred one's file on the first call. Null when empty or unloadable.
    const Template* Get() const;
    /// As `Get`, shared.
    std::shared_ptr<const Template> Shared() const;
    /// True when it names a template, loaded or deferred (a deferred one may still fail to load).
    explicit operator bool() const { return template_ != nullptr || deferred_ != nullptr; }
    /// False only for a deferred reference whose file has not been read yet.
    bool Loaded() const;
    /// The file it was loaded from, or is to be ("" when empty).
    const std::string& Path() const;

    /// A copy under `parent` (null: a root), keeping the template's local placement; null with a logged
    /// error when empty.
    Node* Instantiate(Scene& scene, Node* parent = nullptr) const;
    /// A copy under `parent` whose root stands at the world `position` and `rotation`.
    Node* Instantiate(Scene& scene, const glm::vec3& position, const glm::quat& rotation,
                      Node* parent = nullptr) const;

    friend bool operator==(const TemplateRef& a, const TemplateRef& b) {
        return a.template_ == b.template_ && a.deferred_ == b.deferred_;
    }

private:
    std::shared_ptr<const Template> template_;
    std::shared_ptr<DeferredTemplate> deferred_;
};

}  // namespace th
