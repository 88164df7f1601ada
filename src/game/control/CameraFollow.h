#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace th {
template <class T>
class Schema;
}

namespace game {

/// Sits on the main camera and glides after the level's carrier, keeping the offset it had when the
/// level started and never turning the camera.
///
/// Per level: `Init` (following) → possibly `StopFollow` (frozen) → `Clear` (no target) → `Init` of the
/// next level. Each frame while following, the camera closes the share clamp(5 × scaled frame time,
/// 0, 1) of the distance to target + offset: about 1/12 per frame at 60 fps, all of it at 0.2 s frames,
/// none at time scale 0. A destroyed target stops the camera where it is.
class CameraFollow : public th::Component {
public:
    /// Following is on.
    bool isOpen = false;

    static void Describe(th::Schema<CameraFollow>& s);

    /// Finds the camera on the same node.
    void Awake() override;
    void Update() override;

    /// Puts the camera at `cameraTran`'s world pose, remembers camera − target as the offset, starts
    /// following, and sets the vertical field of view: 75° on `iPhoneX` screens, 60° on every other.
    /// A null argument is a logged error and changes nothing.
    void Init(th::Node* target, th::Node* cameraTran);
    /// Stops following; the camera stays where it is.
    void StopFollow();
    /// Forgets the target and the offset and stops following.
    void Clear();

    th::Node* Target() const { return target.Get(); }
    const glm::vec3& Offset() const { return offset; }

private:
    th::Ref<th::Node> target;
    glm::vec3 offset{0.0f};
    th::Ref<th::Camera> _camera;
};

}  // namespace game
