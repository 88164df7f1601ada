#pragma once

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Ray.h"

namespace th {

template <class T>
class Schema;

/// A view into the scene: perspective (vertical field of view) or orthographic (a UI camera).
///
/// The camera looks along its node's +Z, with +X to the right of the screen and +Y up. Only the node's
/// world position and rotation count; its scale does not. The view always fills the whole screen, and
/// the aspect ratio is the screen's (`Screen::Aspect()`), read at every call, so a resize needs nothing.
///
/// Spaces used by the conversions:
/// - viewport: x, y in 0..1 from the bottom left of the screen; z = depth in metres along the camera's
///   forward (negative behind the camera),
/// - screen: x, y in pixels from the bottom left, y up; z = depth in metres, as for the viewport.
/// Points at depth 0 of a perspective camera have no viewport position (the x, y are not finite).
class Camera : public Component {
public:
    float fieldOfView = 60.0f;     ///< degrees, vertical, 1..179; perspective only
    float nearClipPlane = 0.3f;    ///< metres, > 0
    float farClipPlane = 1000.0f;  ///< metres, > nearClipPlane
    bool orthographic = false;
    float orthographicSize = 5.0f;  ///< metres, half the view's height, > 0; orthographic only
    int32_t depth = 0;              ///< cameras draw in increasing depth; later ones draw over earlier
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    bool clearColor = true;  ///< false: draw over what earlier cameras drew (a UI camera)

    static void Describe(Schema<Camera>& s);

    /// The first active and enabled camera on a node tagged "MainCamera" in `Scene::Active()` (roots in
    /// order, each depth first), or null. Walks the scene on each call; keep the result within a frame.
    static Camera* Main();

    float Aspect() const;
    /// World to camera space (x right, y up, z forward; left-handed).
    glm::mat4 ViewMatrix() const;
    /// Camera space to clip space with OpenGL's depth range (-1..1 from near to far).
    glm::mat4 ProjectionMatrix() const;

    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    /// `viewport.z` is the depth in metres at which the world point lies.
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    /// A ray from the near plane through the screen pixel `screen` (x, y), direction of unit length.
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    Ray ViewportPointToRay(const glm::vec2& viewport) const;

private:
    /// Half the view's extent at depth 1 (perspective) or in metres (orthographic).
    glm::vec2 HalfExtent() const;
};

}  // namespace th
