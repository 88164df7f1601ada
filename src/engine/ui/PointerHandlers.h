#pragma once

#include "engine/ui/PointerEventData.h"

namespace th {

// Mix-ins for components on UI nodes that want pointer events from the EventSystem:
//   class GuidePage : public th::Component, public th::IPointerDownHandler { ... };
// An event goes to the first node, from the topmost raycast target under the pointer up through its
// parents, that carries an active and enabled component with the handler, and to every such component
// on that node, in component order.

/// The pointer went down over the node.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
};

/// The pointer that went down over the node went up, wherever it is now.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};

/// The pointer went down and up over the same node (its click handler found from both places).
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& event) = 0;
};

/// The pointer pressed over the node moved at least the drag threshold; once per press.
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& event) = 0;
};

/// Marks the node that drags are sent to; each frame the pointer moves while dragging.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& event) = 0;
};

/// The pointer went up after a drag began.
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& event) = 0;
};

}  // namespace th
