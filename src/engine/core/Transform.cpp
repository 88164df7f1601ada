/*
 * Keeps a node's local position, rotation and scale, and derives world values by recursing up the
 * parent chain on each call, with nothing cached. World setters convert into the parent's space
 * and then go through the local setters, which stop non-finite values and raise the version.
 * Reparenting runs its checks first, then updates the scene, the child lists and the parent
 * pointer, and only then restores the world placement.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/MathUtil.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"

namespace th {
namespace {

template <class V>
bool AllFinite(const V& v) {
    for (int i = 0; i < V::length(); ++i) {
        if (!std::isfinite(v[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Returns the opposite of `finite`, so that a setter can log and leave in one `if` before it
// touches a field.
bool Transform::Refuse(bool finite, const char* what) const {
    if (!finite) {
        Log::Error("node '" + owner_.Name() + "': a " + what +
                   " that is not finite is refused; it stays as it was");
    }
    return !finite;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    if (Refuse(AllFinite(p), "position")) {
        return;
    }
    localPosition_ = p;
    ++version_;
}

void Transform::SetLocalRotation(const glm::quat& q) {
    // Normalizing comes before the check because its division can itself yield a non-finite value;
    // what is checked is exactly what is stored.
    const glm::quat n = glm::normalize(q);
    if (Refuse(AllFinite(n), "rotation")) {
        return;
    }
    localRotation_ = n;
    ++version_;
}

glm::vec3 Transform::LocalEulerAngles() const {
    return EulerFromQuat(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(QuatFromEuler(degrees));
}

void Transform::SetLocalScale(const glm::vec3& s) {
    if (Refuse(AllFinite(s), "scale")) {
        return;
    }
    localScale_ = s;
    ++version_;
}

glm::mat4 Transform::LocalMatrix() const {
    // Translation * rotation * scale: a point is scaled first, then rotated, then moved. Without
    // rotation, position x = 1 and scale 2 take local x = 1 to 3.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::LocalToWorld() const {
    return parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

glm::vec3 Transform::Position() const {
    // The local position lies in the parent's space, so the parent's scale applies to it as well:
    // a parent at x = 10 with scale 2 puts local x = 3 at 16.
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& p) {
    // If a zero scale in the chain makes the inverse non-finite, `SetLocalPosition` refuses the
    // result and the node stays where it was.
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

glm::quat Transform::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const glm::quat& q) {
    // Solves parent * local = q for local. Quaternion products do not commute, so the inverse must
    // stand on the left.
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

glm::vec3 Transform::EulerAngles() const {
    return EulerFromQuat(Rotation());
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(QuatFromEuler(degrees));
}

glm::vec3 Transform::LossyScale() const {
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    // The 1 in w makes the translation count.
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    // Uses the rotation alone, so position and scale have no effect and the vector keeps its
    // length.
    return Rotation() * local;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(Rotation()) * world;
}

glm::vec3 Transform::Forward() const {
    return Rotation() * kForward;
}
glm::vec3 Transform::Right() const {
    return Rotation() * kRight;
}
glm::vec3 Transform::Up() const {
    return Rotation() * kUp;
}

void Transform::LookAt(const glm::vec3& worldTarget) {
    const glm::vec3 d = worldTarget - Position();
    // Within a micrometre of the target there is no usable direction to turn to.
    if (glm::length(d) < 1e-6f) {
        return;
    }
    SetRotation(LookRotation(d, kUp));
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // Starts at this transform itself, so it counts as its own child; `SetParent` relies on that
    // to refuse a node as its own parent.
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == ancestor) {
            return true;
        }
    }
    return false;
}

// Unlinks both sides, keeping the order of the remaining siblings. The scene's roots and the
// version are left to the caller.
void Transform::DetachFromParent() {
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) {
        return;
    }
    if (parent && parent->IsChildOf(this)) {
        Log::Error("Transform::SetParent: '" + owner_.Name() +
                   "' cannot become a child of its own descendant");
        return;
    }
    if (parent && &parent->owner_.GetScene() != &owner_.GetScene()) {
        Log::Error("Transform::SetParent: '" + owner_.Name() +
                   "' and its new parent are in different scenes");
        return;
    }
    // Must be read while the old parent is still linked, since they are computed through it.
    const glm::vec3 worldPos = Position();
    const glm::quat worldRot = Rotation();
    const glm::vec3 worldScale = LossyScale();
    // Called before `parent_` changes, so the scene still finds the node under its old parent.
    owner_.GetScene().ReparentNode(owner_, parent ? &parent->owner_ : nullptr);
    DetachFromParent();
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Divides the new parent's scale out: world scale 6 under a parent of 2 stores 3. An axis
        // where the parent's scale is 0 stores 0, as no local value could restore it.
        const glm::vec3 ps = parent_ ? parent_->LossyScale() : glm::vec3(1.0f);
        SetLocalScale(glm::vec3(ps.x != 0 ? worldScale.x / ps.x : 0.0f,
                                ps.y != 0 ? worldScale.y / ps.y : 0.0f,
                                ps.z != 0 ? worldScale.z / ps.z : 0.0f));
    }
    // Needed here too: when the local values are kept, no setter has run, yet the parent has
    // changed.
    ++version_;
    owner_.RefreshActiveInHierarchy();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) {
        Log::Error("Transform::GetChild: index " + std::to_string(index) + " is out of range for '" +
                   owner_.Name() + "' with " + std::to_string(ChildCount()) + " children");
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    // Roots have no sibling list of their own here, so the scene gives their order.
    if (!parent_) {
        return owner_.GetScene().RootIndex(owner_);
    }
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        return;
    }
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The limit is taken after the removal. In [A, B, C], moving A to index 2 or more gives [B, C,
    // A]; a negative index puts it first.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

// Goes down one name at a time, taking the first child that matches, without trying a later
// sibling of the same name if the rest of the path then fails. Empty parts are skipped, so "A//B"
// equals "A/B", and an empty path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) {
            continue;
        }
        const Transform* next = nullptr;
        for (const Transform* c : current->children_) {
            if (c->owner_.Name() == part) {
                next = c;
                break;
            }
        }
        current = next;
    }
    return const_cast<Transform*>(current);
}

}  // namespace th
