/*
 * Projects world points through a camera and hands the resulting pixels to the canvas or to a
 * RectTransform for conversion to UI units.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace th {

glm::vec2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const glm::vec3& world) {
    return camera ? glm::vec2(camera->WorldToScreenPoint(world)) : glm::vec2(world);
}

bool RectTransformUtility::WorldToCanvasPosition(const Camera& camera, const Canvas& canvas,
                                                 const glm::vec3& world, glm::vec2& out) {
    const glm::vec3 screen = camera.WorldToScreenPoint(world);
    // Rejects points at or behind the camera, and a NaN depth too because of the negated form,
    // before anything is written to the output.
    if (!(screen.z > 0.0f)) {
        return false;
    }
    // Undoes the canvas offset and scale: with origin (100, 0) and scale factor 2, pixel (300, 50)
    // becomes (100, 25).
    out = (glm::vec2(screen) - canvas.Origin()) / canvas.ScaleFactor();
    return true;
}

bool RectTransformUtility::WorldToAnchoredPosition(const Camera& camera, RectTransform& element,
                                                   const glm::vec3& world, glm::vec2& anchored) {
    const glm::vec3 screen = camera.WorldToScreenPoint(world);
    if (!(screen.z > 0.0f)) {
        return false;
    }
    // Lays out the element and its parents on the way, but only reports the new position;
    // assigning it to anchoredPosition is left to the caller.
    return element.AnchoredPositionForScreenPoint(glm::vec2(screen), anchored);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform& rect, glm::vec2 screen,
                                                              glm::vec2& local) {
    return rect.ScreenPointToLocalPoint(screen, local);
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform& rect, glm::vec2 screen) {
    return rect.ContainsScreenPoint(screen);
}

}  // namespace th
