#pragma once

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/Notification.h"

namespace game {

class ShootPoint;

/// The aim arrow. It takes drag vectors (screen pixels) through `mDir`, turns its node to point
/// opposite to the drag, keeps the heading in `angle`, and sizes the dot line of the `ShootPoint` on
/// the same node. While the node is switched off, drag vectors change nothing.
///
/// A drag (dx, dy) aims along world (-dx, 0, -dy): seen through a camera looking along +Z, the arrow
/// points away from the finger, like a slingshot.
class Pointer : public th::Component {
public:
    /// Drag vectors (dx, dy, dz) in screen pixels are sent here; the arrow's own `SetDir` listens.
    Notification<const glm::vec3&> mDir;
    /// Degrees about world up from world forward (+Z) to the arrow's forward, positive toward +X, in
    /// -180..180 (+180 straight back). Keeps its value while the node is off.
    float angle = 0.0f;

    /// Subscribes `SetDir` to `mDir`, finds the `ShootPoint` on the same node and keeps the arrow's
    /// own colour.
    void Awake() override;
    /// Shows whether the heading picks a platform: the arrow in its own colour when it does, grey when
    /// it points at nothing (a release then jumps nowhere).
    void ShowTarget(bool hasTarget);
    /// The arrow's colour when it points at nothing.
    static constexpr th::Color kNoTargetColor{0.55f, 0.57f, 0.6f, 1.0f};

private:
    void SetDir(const glm::vec3& dir);
    /// Sizes the dot line for a drag of `value` pixels along the arrow's current forward.
    void ChangeLength(float value);

    th::Ref<ShootPoint> _shootPoint;
    th::Color _ownColor;
    bool _hasTarget = true;
};

}  // namespace game
