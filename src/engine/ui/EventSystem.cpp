/*
 * Turns the primary pointer's state into handler calls on UI nodes. `Update` passes a press
 * through `PointerDown`, `PointerMoved` and `PointerUp`, which share one `event_` and the nodes
 * remembered at the press. Each step raycasts again for the current hit, but drags and the release
 * still go to the remembered nodes. `Reset` ends a press, and `pressActive_` keeps moves and
 * releases without a press from being handled.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/PointerHandlers.h"

namespace th {
namespace {

// Inactive components don't count, so a node whose only handler is switched off is passed over and
// the search goes on to its parent.
template <class Handler>
bool HasHandler(const Node& node) {
    for (const auto& c : node.Components()) {
        if (c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) {
            return true;
        }
    }
    return false;
}

/// The first node from `start` up through its parents with an active handler of this kind.
template <class Handler>
Node* FindHandlerNode(Node* start) {
    for (Node* n = start; n; n = n->Parent()) {
        if (HasHandler<Handler>(*n)) {
            return n;
        }
    }
    return nullptr;
}

// Calls the handlers on this one node only; finding the right ancestor is the caller's job. A null
// node does nothing, so callers can pass on a failed search or an empty `Ref` unchecked.
template <class Handler, class Call>
void Send(Node* node, Call&& call) {
    if (!node) {
        return;
    }
    // By index and re-checked: a handler may add components or switch others off.
    const auto& components = node->Components();
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!c->IsActiveAndEnabled()) {
            continue;
        }
        if (auto* handler = dynamic_cast<Handler*>(c)) {
            call(*handler);
        }
    }
}

int SortingOrderOf(const GraphicRaycaster* raycaster) {
    const Canvas* canvas = raycaster->GetCanvas();
    return canvas ? canvas->sortingOrder : 0;
}

}  // namespace

void EventSystem::Describe(Schema<EventSystem>& s) {
    s.Field("dragThreshold", &EventSystem::dragThreshold).Min(0).Unit("px");
}

EventSystem* EventSystem::Current() {
    const Scene* scene = Scene::Active();
    return scene ? scene->FindFirst<EventSystem>() : nullptr;
}

void EventSystem::RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& results) {
    raycasters_.clear();
    GetScene().FindAll<GraphicRaycaster>(raycasters_);
    // Later in the scene goes first among equal orders; an insertion sort is stable and allocates nothing.
    std::reverse(raycasters_.begin(), raycasters_.end());
    // The strict comparison below keeps equal orders in their reversed sequence. Scene order A(0),
    // B(5), C(0) is reversed to C, B, A and sorted to B, C, A.
    for (size_t i = 1; i < raycasters_.size(); ++i) {
        GraphicRaycaster* r = raycasters_[i];
        const int order = SortingOrderOf(r);
        size_t j = i;
        for (; j > 0 && SortingOrderOf(raycasters_[j - 1]) < order; --j) {
            raycasters_[j] = raycasters_[j - 1];
        }
        raycasters_[j] = r;
    }
    for (GraphicRaycaster* r : raycasters_) {
        r->Raycast(screenPoint, results);
    }
}

Node* EventSystem::TopmostHit(glm::vec2 screenPoint) {
    // `RaycastAll` does not clear the results it is given, so hits of an earlier query would
    // otherwise stay in front.
    hits_.clear();
    RaycastAll(screenPoint, hits_);
    return hits_.empty() ? nullptr : hits_.front().node;
}

bool EventSystem::IsPointerOverUI() {
    return TopmostHit(GetScene().GetInput().PointerPosition()) != nullptr;
}

void EventSystem::Update() {
    const Input& input = GetScene().GetInput();
    const glm::vec2 position = input.PointerPosition();
    if (input.GetPointerDown()) {
        PointerDown(position);
    }
    // Movement in the release frame is left to `PointerUp`, so it sends no Drag and cannot start
    // one. In the press frame `lastPosition_` already equals the position, so this is skipped too.
    if (pressActive_ && input.GetPointer() && !input.GetPointerUp() && position != lastPosition_) {
        PointerMoved(position);
    }
    if (pressActive_ && input.GetPointerUp()) {
        PointerUp(position);
    }
}

void EventSystem::OnDisable() {
    Reset();
}

void EventSystem::Reset() {
    pressActive_ = false;
    clickNode_.Reset();
    dragNode_.Reset();
    event_ = PointerEventData{};
}

void EventSystem::PointerDown(glm::vec2 position) {
    // Drops whatever is left of an earlier press whose release was not handled.
    Reset();
    Node* hit = TopmostHit(position);
    Node* downNode = FindHandlerNode<IPointerDownHandler>(hit);
    clickNode_ = FindHandlerNode<IPointerClickHandler>(hit);
    dragNode_ = FindHandlerNode<IDragHandler>(hit);
    event_.position = position;
    event_.pressPosition = position;
    event_.hit = hit;
    // Without a down handler the click handler takes the press, so that it still hears the release.
    event_.pressed = downNode ? downNode : clickNode_.Get();
    lastPosition_ = position;
    pressActive_ = true;
    // Sent last, when the press is fully recorded: if a handler causes a `Reset`, nothing after it
    // marks the press active again.
    Send<IPointerDownHandler>(downNode, [&](IPointerDownHandler& h) { h.OnPointerDown(event_); });
}

void EventSystem::PointerMoved(glm::vec2 position) {
    event_.delta = position - lastPosition_;
    event_.position = position;
    event_.hit = TopmostHit(position);
    lastPosition_ = position;
    // Measured from the press, not the last position, so slow movement adds up. With a threshold
    // of 10 and a press at (100, 100), (106, 100) is 6 away and does nothing; (106, 108) is
    // exactly 10 away and sends BeginDrag and Drag in the same frame, with a delta of (0, 8).
    // Moving back inside the threshold does not end the drag.
    if (!event_.dragging && dragNode_ && glm::distance(position, event_.pressPosition) >= dragThreshold) {
        event_.dragging = true;
        Send<IBeginDragHandler>(dragNode_.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(event_); });
    }
    if (event_.dragging) {
        Send<IDragHandler>(dragNode_.Get(), [&](IDragHandler& h) { h.OnDrag(event_); });
    }
}

void EventSystem::PointerUp(glm::vec2 position) {
    event_.delta = position - lastPosition_;
    event_.position = position;
    Node* hit = TopmostHit(position);
    event_.hit = hit;
    lastPosition_ = position;
    Send<IPointerUpHandler>(event_.pressed.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(event_); });
    Node* clickNow = FindHandlerNode<IPointerClickHandler>(hit);
    // The null test matters because two failed searches would compare equal. Only the nodes at
    // press and release count, so sliding off and back still clicks, and a drag that ends over the
    // same click node sends both a click and EndDrag.
    if (clickNow && clickNow == clickNode_.Get()) {
        Send<IPointerClickHandler>(clickNow, [&](IPointerClickHandler& h) { h.OnPointerClick(event_); });
    }
    if (event_.dragging) {
        Send<IEndDragHandler>(dragNode_.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(event_); });
    }
    // Comes after the last send because the handlers above are given `event_` itself.
    Reset();
}

}  // namespace th
