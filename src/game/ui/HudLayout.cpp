/*
 * Switches the HUD between its authored strip and a column in the bar left of the canvas. Awake
 * records the authored rectangles, and Apply, run then and after a change of screen size, puts
 * them back before it decides whether to call LaySide. Measurements come from these records and
 * not from the live rectangles, so repeated switches do not build up drift.
 */
#include "game/ui/HudLayout.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Schema.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace game {

void HudLayout::Describe(th::Schema<HudLayout>& s) {
    s.Field("sideWidth", &HudLayout::sideWidth).Min(1).Unit("canvas units");
    s.Field("sideInset", &HudLayout::sideInset).Min(0).Unit("canvas units");
    s.Field("spacing", &HudLayout::spacing).Min(0).Unit("canvas units");
    s.Field("below", &HudLayout::below).Doc("stands under the strip; moves to the top beside it");
}

HudLayout::Place HudLayout::Remember(th::RectTransform* rect) {
    Place place;
    place.rect = rect;
    if (rect) {
        place.anchorMin = rect->anchorMin;
        place.anchorMax = rect->anchorMax;
        place.pivot = rect->pivot;
        place.anchoredPosition = rect->anchoredPosition;
        place.sizeDelta = rect->sizeDelta;
    }
    return place;
}

void HudLayout::Restore(const Place& place) {
    if (th::RectTransform* rect = place.rect.Get()) {
        rect->anchorMin = place.anchorMin;
        rect->anchorMax = place.anchorMax;
        rect->pivot = place.pivot;
        rect->anchoredPosition = place.anchoredPosition;
        rect->sizeDelta = place.sizeDelta;
    }
}

void HudLayout::Awake() {
    _self = Remember(GetNode().GetComponent<th::RectTransform>());
    _children.clear();
    for (const th::Transform* child : GetTransform().Children()) {
        if (th::RectTransform* rect = child->GetNode().GetComponent<th::RectTransform>()) {
            _children.push_back(Remember(rect));
        }
    }
    _below = Remember(below ? below->GetComponent<th::RectTransform>() : nullptr);
    Apply();
}

void HudLayout::Update() {
    if (glm::ivec2(th::Screen::Width(), th::Screen::Height()) != _laidFor) {
        Apply();
    }
}

void HudLayout::Apply() {
    _laidFor = {th::Screen::Width(), th::Screen::Height()};
    const th::Canvas* canvas = th::Canvas::Of(GetNode());
    if (!_self.rect.Get() || !canvas || canvas->ScaleFactor() <= 0.0f) {
        return;
    }
    const float screenWidth = static_cast<float>(th::Screen::Width()) / canvas->ScaleFactor();
    // Half of the width the canvas leaves over, in canvas units. A screen 1920 wide at scale 1
    // with a canvas 1000 wide leaves 460 a side, more than the 250 + 2 * 16 = 282 needed by
    // default, so the side layout is chosen.
    const float barWidth = (screenWidth - canvas->Size().x) * 0.5f;
    _side = barWidth >= sideWidth + 2.0f * sideInset;
    Restore(_self);
    for (const Place& child : _children) {
        Restore(child);
    }
    Restore(_below);
    if (_side) {
        LaySide(barWidth);
    }
}

// Needs the HUD's own rectangle to exist, which Apply has checked, and the authored layout to be
// back in place, since stretched children are not touched here.
void HudLayout::LaySide(float barWidth) {
    float top = spacing;
    const float room = sideWidth - 2.0f * spacing;
    for (size_t first = 0; first < _children.size();) {
        // The row: the next children that fit side by side; one wider than the column stands alone.
        size_t end = first;
        float width = 0.0f, height = 0.0f;
        while (end < _children.size()) {
            const Place& c = _children[end];
            if (c.anchorMin != c.anchorMax) {
                // A stretched child ends the row before it. When it comes first it is stepped
                // over, or the outer loop would never advance.
                end += end == first ? 1 : 0;
                break;
            }
            // With the default room of 250 - 28 = 222, two children 100 wide make 214 and share a
            // row; a third of 50 would make 278 and starts the next one.
            const float grown = width + (end > first ? spacing : 0.0f) + c.sizeDelta.x;
            if (end > first && grown > room) {
                break;
            }
            width = grown;
            height = std::max(height, c.sizeDelta.y);
            ++end;
        }
        // Offsets run from the column's centre line: that row of 214 starts at -107 and puts its
        // two centres at -57 and 57.
        float x = -width * 0.5f;
        for (size_t i = first; i < end; ++i) {
            const Place& c = _children[i];
            th::RectTransform* rect = c.rect.Get();
            if (!rect || c.anchorMin != c.anchorMax) {
                continue;
            }
            rect->anchorMin = rect->anchorMax = {0.5f, 1.0f};
            rect->pivot = {0.5f, 0.5f};
            rect->anchoredPosition = {x + c.sizeDelta.x * 0.5f, -(top + height * 0.5f)};
            x += c.sizeDelta.x + spacing;
        }
        top += height + spacing;
        first = end;
    }
    th::RectTransform& self = *_self.rect.Get();
    self.anchorMin = self.anchorMax = {0.0f, 1.0f};
    self.pivot = {0.0f, 1.0f};
    // The negative x reaches past the left edge of the canvas into the bar: -460 + 16 = -444 in
    // the example above.
    self.anchoredPosition = {-barWidth + sideInset, -sideInset};
    self.sizeDelta = {sideWidth, top};
    if (th::RectTransform* under = _below.rect.Get()) {
        const auto topOf = [](const Place& p) {
            return p.anchoredPosition.y + p.sizeDelta.y * (1.0f - p.pivot.y);
        };
        // Shifts by the difference of the two authored tops: with the strip's top at 0 and this
        // one's at -110, it rises by 110.
        under->anchoredPosition.y = _below.anchoredPosition.y + topOf(_self) - topOf(_below);
    }
}

}  // namespace game
