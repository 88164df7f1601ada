#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace th {
class Node;
class RectTransform;
template <class T>
class Schema;
}  // namespace th

namespace game {

/// Lays out the HUD for the window's shape. Sits on the HUD's node, under a canvas.
///
/// Strip: the layout of the file, a band across the top of the canvas. Side: when the screen is so much
/// wider than the canvas that the bar beside it (the canvas width left over on each side, see
/// `th::Canvas`) holds `sideWidth` plus `sideInset` on both sides, the HUD moves into the left bar, a
/// column `sideWidth` wide, `sideInset` from the screen's left and top edges. Its children are then set
/// in rows from the top, in their order: each row takes the next children while they fit side by side
/// `spacing` apart within the column less `spacing` on each side, centred, rows `spacing` apart; the
/// column is as tall as its rows. A child stretched by its anchors keeps its own place. The `below`
/// node (anchored, as the strip is, to the top of the same parent) moves up so that its top is where the
/// strip's top was, and it stays at the top of the canvas.
///
/// The layout is chosen at `Awake` and again in each `Update` after the screen's size has changed; the
/// file's layout is read once, at `Awake`, and restored whenever the strip is chosen. Without a
/// RectTransform on its node (or under no canvas) it changes nothing.
class HudLayout : public th::Component {
public:
    /// Canvas units.
    float sideWidth = 250.0f;
    float sideInset = 16.0f;
    float spacing = 14.0f;
    th::Ref<th::Node> below;

    static void Describe(th::Schema<HudLayout>& s);

    void Awake() override;
    void Update() override;

    /// True while the HUD stands in the side bar.
    bool Side() const { return _side; }

private:
    struct Place {
        th::Ref<th::RectTransform> rect;
        glm::vec2 anchorMin{0}, anchorMax{0}, pivot{0}, anchoredPosition{0}, sizeDelta{0};
    };
    static Place Remember(th::RectTransform* rect);
    static void Restore(const Place& place);
    void Apply();
    void LaySide(float barWidth);

    std::vector<Place> _children;
    Place _self;
    Place _below;
    glm::ivec2 _laidFor{-1, -1};
    bool _side = false;
};

}  // namespace game
