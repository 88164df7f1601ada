#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/RaycastResult.h"

namespace th {

class Canvas;
class Graphic;

/// Makes its canvas's graphics hittable by the pointer; sits on the canvas node. A canvas without one
/// (world labels, say) never takes input.
class GraphicRaycaster : public Component {
public:
    /// Appends every raycast target of this canvas under the screen pixel, topmost first (reverse
    /// drawing order: later in the hierarchy, depth first, is on top). Nothing when the raycaster is not
    /// active and enabled or has no canvas. Allocates only when a buffer has to grow.
    void Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& results);
    Canvas* GetCanvas() const;

private:
    std::vector<Graphic*> graphics_;
};

}  // namespace th
