#pragma once

#include <glm/glm.hpp>

namespace th {

class Camera;
class Canvas;
class RectTransform;

/// Conversions between the world, the screen and UI rectangles, for UI that follows world objects
/// (labels over platforms) and effects that fly between the two.
class RectTransformUtility {
public:
    /// Screen pixel (x, y) of a world point seen by `camera`; null camera: the point's own x, y (a
    /// screen-space overlay's world is the screen).
    static glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& world);
    /// A world point in canvas units from the canvas's bottom left: the anchored position of an element
    /// anchored at the bottom left of a full-canvas parent. False (and `out` untouched) when the point
    /// is not in front of the camera.
    static bool WorldToCanvasPosition(const Camera& camera, const Canvas& canvas, const glm::vec3& world,
                                      glm::vec2& out);
    /// The `anchoredPosition` that puts `element`'s pivot over a world point, whatever its anchors and
    /// its parents' placement. False (and `anchored` untouched) when the point is not in front of the
    /// camera or the element's parent is seen edge-on.
    static bool WorldToAnchoredPosition(const Camera& camera, RectTransform& element, const glm::vec3& world,
                                        glm::vec2& anchored);
    /// The point of `rect`'s local plane (canvas units, origin at its pivot) under a screen pixel.
    static bool ScreenPointToLocalPointInRectangle(RectTransform& rect, glm::vec2 screen, glm::vec2& local);
    static bool RectangleContainsScreenPoint(RectTransform& rect, glm::vec2 screen);
};

}  // namespace th
