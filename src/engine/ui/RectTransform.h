#pragma once

#include <array>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace th {

template <class T>
class Schema;

/// Places a UI node in its parent's rectangle. Lengths are canvas units (see `Canvas`); anchors and the
/// pivot are fractions 0..1 of a rectangle, from its bottom left.
///
/// The anchors mark two points of the parent's rectangle; the node's size is the distance between them
/// plus `sizeDelta` (equal anchors: `sizeDelta` is the size; anchors 0 and 1: the node fills the parent,
/// grown by `sizeDelta`). The pivot, the node's own origin, sits `anchoredPosition` away from the point
/// of the anchor box that the pivot fraction marks.
///
/// The node's Transform carries the result: layout writes the pivot's place into the Transform's local
/// x, y (z is kept), and rotation and scale come from the Transform as for any node. Code that moves the
/// Transform's local x, y (a tween) moves `anchoredPosition` by as much at the next layout; before the
/// first layout the Transform's x, y are overwritten. Layout runs on demand, in every query below, from
/// the canvas down to this node; it allocates nothing. A node between this one and its canvas without a
/// RectTransform is placed by its Transform alone and offers a zero-size rectangle at its origin.
/// Outside any canvas one canvas unit is one screen pixel.
class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};  ///< canvas units
    glm::vec2 sizeDelta{100.0f};       ///< canvas units

    static void Describe(Schema<RectTransform>& s);

    /// Lays out this node and those above it now.
    void UpdateLayout();
    /// This node's rectangle in its own local space (origin at the pivot), canvas units.
    Rect GetRect();
    glm::vec2 Size() { return GetRect().Size(); }
    /// From this node's local space (canvas units) to screen pixels (x, y; the z row is the flattened depth).
    glm::mat4 LocalToScreenMatrix();
    /// The rectangle's corners in screen pixels (origin bottom left, y up), after every rotation and scale
    /// up to the canvas: bottom left, top left, top right, bottom right of the unrotated rectangle.
    void GetWorldCorners(std::array<glm::vec2, 4>& corners);
    /// True when the screen pixel lies inside the rectangle as drawn (edges included); false for a
    /// rectangle seen edge-on or scaled to nothing.
    bool ContainsScreenPoint(glm::vec2 screen);
    /// The point of this node's local plane (canvas units, origin at the pivot) under a screen pixel;
    /// false when the node is seen edge-on.
    bool ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local);
    /// The `anchoredPosition` that would put this node's pivot over a screen pixel; false when the parent
    /// is seen edge-on.
    bool AnchoredPositionForScreenPoint(glm::vec2 screen, glm::vec2& anchored);

private:
    struct Placement {
        Rect rect;
        glm::mat4 toScreen{1.0f};
    };
    static Placement Place(Node& node);
    static bool ScreenToPlane(const glm::mat4& toScreen, glm::vec2 screen, glm::vec2& local);
    /// Lays this node out in `parentRect` (the parent's local space) and returns its own rectangle.
    Rect ApplyLayout(const Rect& parentRect);
    glm::vec2 AnchorReference(const Rect& parentRect) const;

    glm::vec2 syncedPosition_{0.0f};
    unsigned syncedVersion_ = 0;
    bool synced_ = false;
};

}  // namespace th
