#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace th {

class Node;

/// Placement of a node: local position, rotation and scale relative to its parent, and the ordered list
/// of children. World values are computed from the parent chain on demand. Distances are metres,
/// angles degrees (see MathUtil.h for the axis and Euler conventions). Every setter refuses, with a
/// logged error, a value that is not finite (or a world value whose local one would not be), so that
/// one overflow never spreads infinity or NaN through the hierarchy, the physics and the drawing.
class Transform {
public:
    explicit Transform(Node& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Node& GetNode() const { return owner_; }

    const glm::vec3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p);
    const glm::quat& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    const glm::vec3& LocalScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s);

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    /// Product of the scales down the chain, ignoring rotation skew.
    glm::vec3 LossyScale() const;

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    /// Turns +Z toward `worldTarget`; nothing happens when the target is at the position.
    void LookAt(const glm::vec3& worldTarget);

    Transform* Parent() const { return parent_; }
    /// Moves this node under `parent` (null: a root). With `worldPositionStays` the world placement is
    /// kept, otherwise the local values are. Refuses (logged) to create a cycle.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    /// The child at `index`, or null with a logged error when out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    /// Descendant by slash-separated path of names ("Carrier/Pointer"), inactive ones included; null if none.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;

    /// Increases whenever this node's local placement or parent changes; physics uses it to notice
    /// objects moved by code.
    unsigned Version() const { return version_; }

private:
    friend class Scene;
    void DetachFromParent();
    /// True (after logging) when a new `what` value is not finite.
    bool Refuse(bool finite, const char* what) const;

    Node& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    unsigned version_ = 0;
};

}  // namespace th
