/*
 * Looks up the RectTransform on the graphic's own node at each call.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace th {

RectTransform* Graphic::GetRectTransform() const {
    return GetNode().GetComponent<RectTransform>();
}

}  // namespace th
