#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace th {

template <class T>
class Schema;
class GraphicRaycaster;

/// The UI's input pump: one per scene (a second would send every event twice).
///
/// Each Update it reads the scene's Input for the primary pointer, in this order within the frame:
/// 1. went down: raycast; the press goes to the pointer-down handler above the topmost hit; the click
///    and drag handlers found there are remembered;
/// 2. held and moved: once the pointer is `dragThreshold` pixels from where it went down, the drag
///    handler gets BeginDrag, then Drag on each frame it moves;
/// 3. went up: the node that took the press gets PointerUp; raycast again, and the remembered click
///    handler gets PointerClick if it is also the one above the topmost hit now; EndDrag if dragging.
/// A press and a release in the same frame (a tap) run 1 then 3. Handlers are found as described in
/// PointerHandlers.h. Switching the EventSystem off forgets a press in progress without further events.
class EventSystem : public Component {
public:
    float dragThreshold = 10.0f;  ///< screen pixels, >= 0

    static void Describe(Schema<EventSystem>& s);

    /// The first EventSystem on an active node of `Scene::Active()`, or null. Walks the scene.
    static EventSystem* Current();

    /// True when a raycast target of some canvas (with a GraphicRaycaster) lies under the pointer now.
    /// Game code reading the pointer itself uses it to leave presses on buttons to the UI.
    bool IsPointerOverUI();
    /// Every raycast target under a screen pixel, topmost first: canvases by `sortingOrder` (higher
    /// first; equal orders: later in the scene first), each canvas's own hits topmost first.
    void RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& results);

    void Update() override;
    void OnDisable() override;

private:
    Node* TopmostHit(glm::vec2 screenPoint);
    void PointerDown(glm::vec2 position);
    void PointerMoved(glm::vec2 position);
    void PointerUp(glm::vec2 position);
    void Reset();

    std::vector<GraphicRaycaster*> raycasters_;
    std::vector<RaycastResult> hits_;
    PointerEventData event_;
    Ref<Node> clickNode_;
    Ref<Node> dragNode_;
    glm::vec2 lastPosition_{0.0f};
    bool pressActive_ = false;
};

}  // namespace th
