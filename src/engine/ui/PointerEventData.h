#pragma once

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/input/Key.h"

namespace th {

class Node;

/// What pointer handlers hear about the pointer. Positions are screen pixels, origin bottom left, y up.
struct PointerEventData {
    PointerButton button = PointerButton::Primary;
    glm::vec2 position{0.0f};       ///< now
    glm::vec2 pressPosition{0.0f};  ///< where the press began
    glm::vec2 delta{0.0f};          ///< moved since the previous frame
    Ref<Node> hit;                  ///< node of the topmost raycast target under the pointer now, if any
    Ref<Node> pressed;              ///< node that took the press, if any
    bool dragging = false;
};

}  // namespace th
