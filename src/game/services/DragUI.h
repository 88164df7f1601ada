#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"

namespace th {
class Graphic;
class Node;
class RectTransform;
}  // namespace th

namespace game {

/// A UI element the pointer can drag and drop onto another UI element, the two swapping places.
///
/// While dragged the element hangs under the scene's node named "Canvas", so that it draws over the
/// rest of the UI, with its pivot under the pointer, and its own graphics (children included) are not
/// hit by the pointer, so that the release finds what lies under it. On release:
/// - over another UI element (the topmost one hit): the element takes that element's parent and local
///   position, and that element moves to the dragged one's old parent at local (0, 0, 0);
/// - over nothing, or over the element's own parent or one of that parent's ancestors (a slot or a
///   panel behind it, which cannot swap with its own content): the element goes back to its parent at
///   local (0, 0, 0).
/// Either way its graphics take hits again. The element needs a RectTransform; without it, or without a
/// node named "Canvas", a warning is logged at creation and drags do nothing.
class DragUI : public th::Component,
               public th::IBeginDragHandler,
               public th::IDragHandler,
               public th::IEndDragHandler {
public:
    /// The element's parent when the drag began; after a swap, its new parent.
    th::Ref<th::Node> myParent;
    /// The "Canvas" node the element hangs under while dragged; found at creation.
    th::Ref<th::Node> tempParent;
    /// The element's own RectTransform; found at creation.
    th::Ref<th::RectTransform> rt;
    /// Where the pointer lay in the world at the last drag step, as the element's canvas sees it (an
    /// overlay canvas: screen pixels with z 0).
    glm::vec3 mousPosition{0.0f};

    void Awake() override;
    void OnBeginDrag(const th::PointerEventData& event) override;
    void OnDrag(const th::PointerEventData& event) override;
    void OnEndDrag(const th::PointerEventData& event) override;

private:
    bool Ready() const;
    void SetHitTesting(bool on);
    /// Puts the element under `parent` at `local` (its Transform's local position once laid out).
    void PlaceUnder(th::Node* parent, const glm::vec3& local);

    /// The graphics whose hit testing the drag switched off, to be switched on again at its end.
    std::vector<th::Ref<th::Graphic>> _unhittable;
    bool _dragging = false;
};

}  // namespace game
