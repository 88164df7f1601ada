/*
 * Converts between screen pixels and canvas units. `ScaleFactor` works from the current screen
 * size on each call, and `Size` and `Origin` build on it, so a resized screen shows in the next
 * call. `RenderCamera` decides whether a screen point lands on a plane in front of a camera or
 * keeps its pixel coordinates.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Schema.h"

namespace th {

template <>
struct EnumTraits<CanvasRenderMode> {
    static constexpr EnumEntry<CanvasRenderMode> entries[] = {
        {"ScreenSpaceOverlay", CanvasRenderMode::ScreenSpaceOverlay},
        {"ScreenSpaceCamera", CanvasRenderMode::ScreenSpaceCamera},
    };
};

template <>
struct EnumTraits<CanvasScaleMode> {
    static constexpr EnumEntry<CanvasScaleMode> entries[] = {
        {"MatchWidthOrHeight", CanvasScaleMode::MatchWidthOrHeight},
        {"FitReference", CanvasScaleMode::FitReference},
    };
};

void Canvas::Describe(Schema<Canvas>& s) {
    s.Field("renderMode", &Canvas::renderMode);
    s.Field("worldCamera", &Canvas::worldCamera);
    s.Field("planeDistance", &Canvas::planeDistance).Positive().Unit("m");
    s.Field("sortingOrder", &Canvas::sortingOrder);
    s.Field("referenceResolution", &Canvas::referenceResolution).Positive().Unit("px");
    s.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).Min(0).Max(1);
    s.Field("scaleMode", &Canvas::scaleMode);
}

float Canvas::ScaleFactor() const {
    const glm::vec2 screen = Screen::Size();
    // Blending the logarithms keeps a 0.5 match symmetric: twice as wide and half as tall gives 1.
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    // The smaller logarithm belongs to the smaller ratio: a 400 x 400 screen with a 100 x 200
    // reference has ratios 4 and 2, so the factor is 2.
    if (scaleMode == CanvasScaleMode::FitReference) {
        return std::exp2(std::min(logWidth, logHeight));
    }
    return std::exp2(logWidth + (logHeight - logWidth) * matchWidthOrHeight);
}

glm::vec2 Canvas::Size() const {
    glm::vec2 size = Screen::Size() / ScaleFactor();
    // In that example 400 / 2 gives 200 units of width, cut to 100; the height stays 200.
    if (scaleMode == CanvasScaleMode::FitReference) {
        size.x = std::min(size.x, referenceResolution.x);
    }
    return size;
}

glm::vec2 Canvas::Origin() const {
    const float barsWidth = Screen::Size().x - Size().x * ScaleFactor();
    // There, 100 units cover 200 of the 400 pixels, so the left bar is 100 wide. Rounding can make
    // the remainder slightly negative when there are no bars, hence the clamp.
    return {std::max(barsWidth, 0.0f) * 0.5f, 0.0f};
}

Camera* Canvas::RenderCamera() const {
    return renderMode == CanvasRenderMode::ScreenSpaceCamera ? worldCamera.Get() : nullptr;
}

glm::vec3 Canvas::ScreenToWorldPoint(glm::vec2 screen) const {
    if (const Camera* camera = RenderCamera()) {
        return camera->ScreenToWorldPoint({screen, planeDistance});
    }
    return {screen, 0.0f};
}

Canvas* Canvas::Of(const Node& node) {
    for (const Node* n = &node; n; n = n->Parent()) {
        if (auto* canvas = n->GetComponent<Canvas>()) {
            return canvas;
        }
    }
    return nullptr;
}

}  // namespace th
