#include "game/services/DragObject.h"

#include <limits>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"

namespace game {

void DragObject::Update() {
    const th::Input& input = GetScene().GetInput();
    const bool held = input.GetPointer();
    // A release belongs to a press of an earlier frame; a press no longer held at the end of the frame
    // was a tap within it, released at once.
    if (_pressed && input.GetPointerUp()) {
        _pressed = false;
        OnMouseUp();
    }
    if (input.GetPointerDown() && IsUnderPointer()) {
        _pressed = held;
        OnMouseDown();
        if (!held) {
            OnMouseUp();
        }
    } else if (_pressed && held) {
        OnMouseDrag();
    }
}

void DragObject::OnDisable() {
    _pressed = false;
    if (isDrag && pickUpObj == &GetNode()) {
        EndDrag();
    }
}

void DragObject::OnMouseDown() {
    if (isDrag) {
        return;
    }
    const th::Camera* camera = th::Camera::Main();
    if (!camera) {
        return;
    }
    isDrag = true;
    offset = camera->WorldToScreenPoint(GetTransform().Position()) -
             glm::vec3(GetScene().GetInput().PointerPosition(), 0.0f);
    pickUpObj = &GetNode();
    dragObjectEvent.Invoke(0);
}

void DragObject::OnMouseDrag() {
    if (!isDrag || pickUpObj != &GetNode()) {
        return;
    }
    const th::Camera* camera = th::Camera::Main();
    if (!camera) {
        return;
    }
    const glm::vec3 screen = glm::vec3(GetScene().GetInput().PointerPosition(), 0.0f) + offset;
    GetTransform().SetPosition(camera->ScreenToWorldPoint(screen));
    dragObjectEvent.Invoke(1);
}

void DragObject::OnMouseUp() {
    // Only the dragged object's own release ends the drag: another object's press that was refused
    // must not end it for the object still being carried.
    if (isDrag && pickUpObj == &GetNode()) {
        EndDrag();
    }
}

void DragObject::EndDrag() {
    isDrag = false;
    pickUpObj.Reset();
    dragObjectEvent.Invoke(-1);
}

bool DragObject::IsUnderPointer() const {
    const th::Camera* camera = th::Camera::Main();
    th::PhysicsWorld* physics = GetScene().FindService<th::PhysicsWorld>();
    if (!camera || !physics) {
        return false;
    }
    const th::Ray ray = camera->ScreenPointToRay(GetScene().GetInput().PointerPosition());
    // The dragged object moved by code since the last physics step; the query must see it where it is.
    physics->SyncTransforms();
    th::RaycastHit hit;
    return physics->Raycast(ray.origin, ray.direction, std::numeric_limits<float>::infinity(), ~0u, hit) &&
           hit.collider && &hit.collider->GetNode() == &GetNode();
}

}  // namespace game
