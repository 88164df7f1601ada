#pragma once

#include <vector>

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

/// Sits on the main camera and glides after the level's carrier, keeping the direction of the offset it
/// had when the level started and never turning the camera.
///
/// Framing: when the target is a carrier standing on a platform, the camera looks at the middle of that
/// platform and every platform it can jump to (or, on the boss's platform, of the whole arena and the
/// boss), and backs away along its offset, by up to `maxPullBack` times, until all of them fit in the
/// safe part of the picture: the viewport between `safeBottom` and `safeTop` high (the HUD covers the
/// top) and `safeSide` in from each side. A target that is no carrier is followed at the plain offset.
///
/// Per level: `Init` (following) → possibly `StopFollow` (frozen) → `Clear` (no target) → `Init` of the
/// next level. Each frame while following, the camera closes the share clamp(5 × scaled frame time,
/// 0, 1) of the distance to target + offset: about 1/12 per frame at 60 fps, all of it at 0.2 s frames,
/// none at time scale 0. A destroyed target stops the camera where it is.
class CameraFollow : public th::Component {
public:
    /// Following is on.
    bool isOpen = false;
    /// The safe part of the picture, viewport fractions (0 bottom / left, 1 top / right).
    float safeTop = 0.82f;
    float safeBottom = 0.14f;
    float safeSide = 0.07f;
    /// The farthest the camera backs away to frame everything, as a multiple of its offset, >= 1.
    float maxPullBack = 1.9f;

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

    /// Where the camera glides to this frame: the framed goal described above.
    glm::vec3 Goal() const;

private:
    /// The points that must be in the picture, world positions; empty when the target is no carrier.
    void FramePoints(std::vector<glm::vec3>& points) const;
    /// True when every point lies in the safe part of the picture of a camera at `position`.
    bool FitsAt(const glm::vec3& position, const std::vector<glm::vec3>& points) const;

    mutable std::vector<glm::vec3> _points;
    th::Ref<th::Node> target;
    glm::vec3 offset{0.0f};
    th::Ref<th::Camera> _camera;
};

}  // namespace game
