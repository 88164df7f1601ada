#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "game/core/Notification.h"

namespace game {

/// Reports, every frame, how far the primary pointer moved since the previous frame while it is held,
/// measured on the 750 x 1334 portrait reference screen, so that listeners see the same numbers on
/// every screen size: a move of dx, dy screen pixels is sent as (dx * 750 / screen width,
/// dy * 1334 / screen height, 0). Listeners hear exactly one value per frame: zero in the frame of the
/// press, in the frame of the release and while the pointer is not held.
class SlideGesture : public th::Component {
public:
    /// Told the frame's movement (reference pixels, y up) once per frame.
    Notification<glm::vec3> OnSlide;

    void Update() override;

private:
    bool _down = false;
    glm::vec3 _downPos{0.0f};  ///< screen pixels: the pointer in the previous frame of the hold
};

}  // namespace game
