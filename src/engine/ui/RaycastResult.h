#pragma once

#include <glm/glm.hpp>

namespace th {

class Canvas;
class Graphic;
class Node;

/// One graphic under a screen point. The pointers are valid until the end of the frame.
struct RaycastResult {
    Graphic* graphic = nullptr;
    Node* node = nullptr;
    Canvas* canvas = nullptr;
    int depth = 0;  ///< draw index within its canvas; higher draws later, on top
    glm::vec2 screenPosition{0.0f};
};

}  // namespace th
