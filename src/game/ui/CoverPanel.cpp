/*
 * Tells other code whether a UI panel takes up part of the screen and where. Visibility comes from
 * the node's state in the hierarchy and the rectangle from its laid-out corners, both read at each
 * call, so nothing is cached here.
 */
#include "game/ui/CoverPanel.h"

#include <algorithm>
#include <array>

#include "engine/core/Node.h"
#include "engine/core/Schema.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace game {

void CoverPanel::Describe(th::Schema<CoverPanel>& s) {
    s.Field("ui", &CoverPanel::ui).Doc("the panel's name in reports");
    s.Field("keepClearWhenHidden", &CoverPanel::keepClearWhenHidden)
        .Doc("the camera keeps its place clear while it is off too");
}

bool CoverPanel::Shown() const {
    return GetNode().ActiveInHierarchy();
}

bool CoverPanel::Covers() const {
    return keepClearWhenHidden || Shown();
}

bool CoverPanel::ScreenRect(glm::vec4& rect) const {
    th::RectTransform* transform = GetNode().GetComponent<th::RectTransform>();
    if (!transform) {
        return false;
    }
    std::array<glm::vec2, 4> corners;
    transform->GetWorldCorners(corners);
    glm::vec2 low = corners[0], high = corners[0];
    for (const glm::vec2& c : corners) {
        low = glm::min(low, c);
        high = glm::max(high, c);
    }
    // Corners come bottom-left based; reports and pictures count rows from the top.
    const float height = static_cast<float>(th::Screen::Height());
    // The highest corner becomes the top row: on a screen 1080 high, corners from y = 900 to 1000
    // give a top of 80 and a height of 100.
    rect = {low.x, height - high.y, high.x - low.x, high.y - low.y};
    return true;
}

}  // namespace game
