#include "game/services/DragUI.h"

#include <string_view>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game {
namespace {

constexpr std::string_view kCanvasName = "Canvas";

/// The first active node of that name, roots in order, each depth first.
th::Node* FindActiveNamed(th::Node& node, std::string_view name) {
    if (!node.ActiveInHierarchy()) {
        return nullptr;
    }
    if (node.Name() == name) {
        return &node;
    }
    for (const th::Transform* child : node.GetTransform().Children()) {
        if (th::Node* found = FindActiveNamed(child->GetNode(), name)) {
            return found;
        }
    }
    return nullptr;
}

/// Moves `node` under `parent` (null: a root) so that its Transform's local position ends at `local`,
/// laid out: the layout first takes in the new parent, then the move, which it keeps as given.
void PlaceNode(th::Node& node, th::Node* parent, const glm::vec3& local) {
    node.SetParent(parent, false);
    th::RectTransform* rect = node.GetComponent<th::RectTransform>();
    if (rect) {
        rect->UpdateLayout();
    }
    node.GetTransform().SetLocalPosition(local);
    if (rect) {
        rect->UpdateLayout();
    }
}

glm::vec3 LaidOutLocalPosition(th::Node& node) {
    if (th::RectTransform* rect = node.GetComponent<th::RectTransform>()) {
        rect->UpdateLayout();
    }
    return node.GetTransform().LocalPosition();
}

}  // namespace

void DragUI::Awake() {
    th::Node* canvas = nullptr;
    for (th::Node* root : GetScene().Roots()) {
        if ((canvas = FindActiveNamed(*root, kCanvasName))) {
            break;
        }
    }
    tempParent = canvas;
    rt = GetComponent<th::RectTransform>();
    if (!canvas) {
        th::Log::Warning("DragUI on " + GetNode().Name() +
                         ": no scene object named \"Canvas\" to drag under; drags do nothing");
    }
    if (!rt) {
        th::Log::Warning("DragUI on " + GetNode().Name() + ": no RectTransform; drags do nothing");
    }
}

bool DragUI::Ready() const {
    return tempParent && rt;
}

void DragUI::OnBeginDrag(const th::PointerEventData&) {
    if (!Ready()) {
        return;
    }
    _dragging = true;
    myParent = GetNode().Parent();
    SetHitTesting(false);
    const glm::vec2 pivotOnScreen(rt->LocalToScreenMatrix() * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    // Keeps rotation and scale through the Transforms; the layout then puts the pivot back where it was.
    GetNode().SetParent(tempParent.Get(), true);
    glm::vec2 anchored;
    if (rt->AnchoredPositionForScreenPoint(pivotOnScreen, anchored)) {
        rt->anchoredPosition = anchored;
    }
}

void DragUI::OnDrag(const th::PointerEventData& event) {
    if (!_dragging || !rt) {
        return;
    }
    const th::Canvas* canvas = th::Canvas::Of(GetNode());
    mousPosition = canvas ? canvas->ScreenToWorldPoint(event.position) : glm::vec3(event.position, 0.0f);
    glm::vec2 anchored;
    if (rt->AnchoredPositionForScreenPoint(event.position, anchored)) {
        rt->anchoredPosition = anchored;
    }
}

void DragUI::OnEndDrag(const th::PointerEventData& event) {
    if (!_dragging) {
        return;
    }
    _dragging = false;
    th::Node* home = myParent.Get();
    th::Node* target = event.hit.Get();
    // The element's own parent, or a panel holding it, is no element to swap with: moving it under the
    // element's old parent would put a node inside itself.
    const bool swappable = target && !(home && home->GetTransform().IsChildOf(&target->GetTransform()));
    if (swappable) {
        th::Log::Info(target->Name());
        const glm::vec3 targetLocal = LaidOutLocalPosition(*target);
        PlaceNode(GetNode(), target->Parent(), targetLocal);
        PlaceNode(*target, home, glm::vec3(0.0f));
        myParent = GetNode().Parent();
    } else {
        PlaceNode(GetNode(), home, glm::vec3(0.0f));
    }
    SetHitTesting(true);
}

void DragUI::SetHitTesting(bool on) {
    if (on) {
        for (const th::Ref<th::Graphic>& g : _unhittable) {
            if (g) {
                g->raycastTarget = true;
            }
        }
        _unhittable.clear();
        return;
    }
    std::vector<th::Graphic*> graphics;
    GetNode().GetComponentsInChildren<th::Graphic>(graphics, true);
    for (th::Graphic* g : graphics) {
        if (g->raycastTarget) {
            g->raycastTarget = false;
            _unhittable.emplace_back(g);
        }
    }
}

}  // namespace game
