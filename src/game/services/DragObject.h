#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/Notification.h"

namespace th {
class Node;
}  // namespace th

namespace game {

/// Lets the primary pointer pick this object up and carry it in the main camera's view plane.
///
/// A press goes to the object whose collider (on this node) is the first one the main camera's ray
/// through the pointer enters. While some object is being dragged no other one is picked up: at most
/// one drag exists across all `DragObject`s. The dragged object keeps its depth and its on-screen offset
/// from the pointer, and follows it every frame the button stays held. `dragObjectEvent` hears 0 at the
/// pick-up, 1 after the move of each frame held and -1 at the release. Only the release of the press
/// that picked the object up ends its drag, not that of a press refused meanwhile. The drag also ends
/// (with -1) when the dragged object is switched off or destroyed, so that a vanished object never
/// blocks later drags. A press and release within one frame is a pick-up and a release.
class DragObject : public th::Component {
public:
    /// Told the drag's progress: 0 picked up, 1 moved, -1 released.
    class DragObjectEvent : public Notification<int32_t> {};

    /// Some `DragObject` is being dragged.
    static inline bool isDrag = false;
    /// The object being dragged, or empty.
    static inline th::Ref<th::Node> pickUpObj;

    /// Screen pixels: the object's screen position minus the pointer's at the pick-up; z is the object's
    /// depth in metres in front of the main camera.
    glm::vec3 offset{0.0f};
    DragObjectEvent dragObjectEvent;

    /// Reads the primary pointer: a press over this object's collider, the frames held after it and the
    /// release of that press.
    void Update() override;
    /// Ends the drag if this object is the one being dragged.
    void OnDisable() override;

    /// The pointer went down over this object: starts a drag unless one is in progress.
    void OnMouseDown();
    /// A frame with the button held after a press on this object: moves it if it is the dragged one.
    void OnMouseDrag();
    /// The button of a press on this object went up: ends the drag if this object is the dragged one.
    void OnMouseUp();

private:
    bool IsUnderPointer() const;
    void EndDrag();

    bool _pressed = false;
};

}  // namespace game
