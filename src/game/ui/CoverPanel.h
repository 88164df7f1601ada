#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace th {
template <class T>
class Schema;
}  // namespace th

namespace game {

/// Marks a UI node whose rectangle covers the 3D view (the HUD, the boss's bar): the camera keeps the
/// numbers a route is planned with clear of it, and `tidehop screenshot --labels-out` reports it. The
/// node needs a RectTransform under a canvas; without one the panel covers nothing.
class CoverPanel : public th::Component {
public:
    /// The panel's name in reports ("HUD").
    std::string ui;
    /// The camera keeps its place clear also while the panel is off, so the view does not jump when it
    /// comes on (the boss's bar, shown from the first contact of the fight).
    bool keepClearWhenHidden = false;

    static void Describe(th::Schema<CoverPanel>& s);

    /// True while the panel is drawn: its node is active in the hierarchy.
    bool Shown() const;
    /// True when the camera must keep clear of it: shown, or `keepClearWhenHidden`.
    bool Covers() const;
    /// Its rectangle in screen pixels from the top left, (x, y, width, height) of the box around its
    /// corners as drawn; false without a RectTransform.
    bool ScreenRect(glm::vec4& rect) const;
};

}  // namespace game
