#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace th {

template <class T>
class Schema;

enum class CanvasRenderMode {
    ScreenSpaceOverlay,  ///< drawn over everything, after every camera
    ScreenSpaceCamera,   ///< drawn by `worldCamera`, as a plane `planeDistance` in front of it
};

/// How canvas units follow the screen size.
enum class CanvasScaleMode {
    MatchWidthOrHeight,  ///< blend the width and height ratios by `matchWidthOrHeight`
    /// The reference rectangle fits the screen whole: a taller screen matches the width and extends the
    /// height; a wider one matches the height and keeps the reference width in the middle, with bars
    /// (screen but no canvas) at the sides, so a portrait layout never stretches across a wide window.
    FitReference,
};

/// The root of one UI tree: its node's RectTransform (if any) gets the whole screen, in canvas units.
///
/// Canvas units scale with the screen: one canvas unit is `ScaleFactor()` screen pixels, where the
/// factor blends (logarithmically) the width ratio and the height ratio of the screen to the reference
/// resolution by `matchWidthOrHeight`. The default, 0, matches the width: the reference width (750)
/// always spans the screen, and a taller phone gets more canvas height (1080 x 2340 gives a scale of 1.44
/// and a canvas of 750 x 1625). A portrait layout anchored to the edges then keeps its widths and its
/// side margins on every phone; only vertical space grows.
///
/// In `FitReference` mode the factor is the smaller of the two ratios instead, and on a screen wider
/// than the reference the canvas is the reference width, centred (`Origin` gives its bottom left).
///
/// The canvas node's own Transform does not place the UI: the canvas covers the screen (less the side
/// bars of `FitReference`). Every
/// UI node below it is placed by its RectTransform and turned and scaled by its Transform. Canvases do
/// not nest: a Canvas under another canvas starts a UI tree of its own that also covers the screen.
class Canvas : public Component {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;       ///< camera mode: the camera that draws it (empty: drawn as an overlay)
    float planeDistance = 100.0f;  ///< camera mode: metres in front of the camera, > 0
    int32_t sortingOrder = 0;      ///< higher draws on top and is hit first; equal: later in the scene on top
    glm::vec2 referenceResolution{Screen::kReferenceWidth, Screen::kReferenceHeight};  ///< each > 0
    float matchWidthOrHeight = 0.0f;  ///< 0 matches the width, 1 the height, 0..1 between
    CanvasScaleMode scaleMode = CanvasScaleMode::MatchWidthOrHeight;

    static void Describe(Schema<Canvas>& s);

    /// Screen pixels per canvas unit at the current screen size.
    float ScaleFactor() const;
    /// The whole canvas in canvas units: the screen size over the scale factor, less the side bars.
    glm::vec2 Size() const;
    /// The screen pixel of the canvas's bottom-left corner: (0, 0) unless there are side bars.
    glm::vec2 Origin() const;
    /// The camera that draws this canvas: `worldCamera` in camera mode, else null.
    Camera* RenderCamera() const;
    /// Where a screen pixel lies in the world: on the canvas plane in camera mode; (x, y, 0) otherwise.
    glm::vec3 ScreenToWorldPoint(glm::vec2 screen) const;
    /// The nearest canvas at or above `node`, or null.
    static Canvas* Of(const Node& node);
};

}  // namespace th
