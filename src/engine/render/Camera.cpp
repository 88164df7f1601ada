/*
 * Finds the scene's main camera and converts points between world, viewport and screen space. Both
 * directions go through camera space: the node's rotation and position take a point there or back,
 * and HalfExtent scales x and y to the view. Depth in metres travels along as z, so a conversion
 * can be undone. Nothing is cached here: lens, pose and screen size are read at each call.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/render/Screen.h"

namespace th {
namespace {

Camera* FirstMainCamera(const Node& node) {
    // An inactive node ends the search for its whole subtree, not just for itself.
    if (!node.ActiveInHierarchy()) {
        return nullptr;
    }
    if (node.CompareTag("MainCamera")) {
        for (const auto& c : node.Components()) {
            auto* camera = dynamic_cast<Camera*>(c.get());
            // A disabled camera does not stop the search: later components, then the children,
            // still get their turn.
            if (camera && camera->IsActiveAndEnabled()) {
                return camera;
            }
        }
    }
    for (const Transform* child : node.GetTransform().Children()) {
        if (Camera* camera = FirstMainCamera(child->GetNode())) {
            return camera;
        }
    }
    return nullptr;
}

}  // namespace

void Camera::Describe(Schema<Camera>& s) {
    // Within this range the half angle stays between 0.5 and 89.5 degrees, where the tangent in
    // HalfExtent is positive and finite.
    s.Field("fieldOfView", &Camera::fieldOfView).Min(1).Max(179).Unit("deg").Doc("vertical");
    s.Field("nearClipPlane", &Camera::nearClipPlane).Positive().Unit("m");
    s.Field("farClipPlane", &Camera::farClipPlane).Positive().Unit("m");
    s.Field("orthographic", &Camera::orthographic);
    s.Field("orthographicSize", &Camera::orthographicSize).Positive().Unit("m").Doc("half the view height");
    s.Field("depth", &Camera::depth);
    s.Field("backgroundColor", &Camera::backgroundColor);
    s.Field("clearColor", &Camera::clearColor);
}

Camera* Camera::Main() {
    const Scene* scene = Scene::Active();
    if (!scene) {
        return nullptr;
    }
    for (const Node* root : scene->Roots()) {
        if (Camera* camera = FirstMainCamera(*root)) {
            return camera;
        }
    }
    return nullptr;
}

float Camera::Aspect() const {
    return Screen::Aspect();
}

glm::vec2 Camera::HalfExtent() const {
    if (orthographic) {
        return {orthographicSize * Aspect(), orthographicSize};
    }
    // Half the height at depth 1: 60 degrees gives tan(30) = 0.577, and at aspect 2 a half width
    // of 1.155.
    const float h = std::tan(glm::radians(fieldOfView) * 0.5f);
    return {h * Aspect(), h};
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // The inverse of the node's pose without its scale: move the camera to the origin, then undo
    // its rotation. The conjugate is the inverse only for a unit quaternion.
    return glm::mat4_cast(glm::conjugate(t.Rotation())) * glm::translate(glm::mat4(1.0f), -t.Position());
}

glm::mat4 Camera::ProjectionMatrix() const {
    if (orthographic) {
        const glm::vec2 e = HalfExtent();
        return glm::orthoLH_NO(-e.x, e.x, -e.y, e.y, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(), nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const Transform& t = GetTransform();
    // Behind a perspective camera z is negative and so is the extent, which mirrors x and y; check
    // z before using them. With a 90 degree view at aspect 1, local (1, 0, 2) has extent 2 and
    // gives x = 0.75.
    const glm::vec3 local = glm::conjugate(t.Rotation()) * (world - t.Position());
    const glm::vec2 e = HalfExtent();
    // A perspective view widens with depth; an orthographic one does not.
    const glm::vec2 extent = orthographic ? e : e * local.z;
    return {0.5f + 0.5f * local.x / extent.x, 0.5f + 0.5f * local.y / extent.y, local.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    const glm::vec2 e = HalfExtent();
    const glm::vec2 extent = orthographic ? e : e * viewport.z;
    const glm::vec3 local{(viewport.x * 2.0f - 1.0f) * extent.x, (viewport.y * 2.0f - 1.0f) * extent.y,
                          viewport.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& viewport) const {
    const glm::vec2 size = Screen::Size();
    return {viewport.x * size.x, viewport.y * size.y, viewport.z};
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& screen) const {
    const glm::vec2 size = Screen::Size();
    return {screen.x / size.x, screen.y / size.y, screen.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const {
    // The start lies at depth nearClipPlane, not at that distance from the eye. In perspective it
    // must be above 0, or start and eye coincide and the direction cannot be normalised.
    const glm::vec3 start = ViewportToWorldPoint({viewport, nearClipPlane});
    if (orthographic) {
        return {start, GetTransform().Forward()};
    }
    return {start, glm::normalize(start - GetTransform().Position())};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    return ViewportPointToRay(glm::vec2(ScreenToViewportPoint({screen, 0.0f})));
}

}  // namespace th
