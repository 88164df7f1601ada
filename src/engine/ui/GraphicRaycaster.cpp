/*
 * Collects the graphics under the raycaster's node in hierarchy order, then tests them from last
 * to first so that hits come out topmost first.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace th {

Canvas* GraphicRaycaster::GetCanvas() const {
    return GetComponent<Canvas>();
}

void GraphicRaycaster::Raycast(glm::vec2 screenPoint, std::vector<RaycastResult>& results) {
    Canvas* canvas = GetCanvas();
    if (!canvas || !IsActiveAndEnabled()) {
        return;
    }
    graphics_.clear();
    GetNode().GetComponentsInChildren<Graphic>(graphics_, false);
    // The test reads i before the decrement, so the unsigned index stops at 0 without wrapping
    // into the body; i is then the graphic's draw index.
    for (size_t i = graphics_.size(); i-- > 0;) {
        Graphic* g = graphics_[i];
        if (!g->raycastTarget || !g->IsActiveAndEnabled()) {
            continue;
        }
        RectTransform* rect = g->GetRectTransform();
        if (rect && rect->ContainsScreenPoint(screenPoint)) {
            results.push_back({g, &g->GetNode(), canvas, static_cast<int>(i), screenPoint});
        }
    }
}

}  // namespace th
