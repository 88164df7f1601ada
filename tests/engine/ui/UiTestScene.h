/*
 * Builds the smallest scene in which UI can be laid out and clicked, for use by the UI tests. The
 * constructor sets the screen size, connects the scripted input and adds an event system and a
 * canvas; the Add helpers then hang nodes below that canvas. The screen size is shared by the
 * whole program, so two of these alive at once would disturb each other.
 */
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace th {

/// A scene with scripted input, an EventSystem and one screen-space canvas; restores the screen size.
class UiTestScene {
public:
    explicit UiTestScene(int width = Screen::kReferenceWidth, int height = Screen::kReferenceHeight) {
        Screen::SetSize(width, height);
        scene.GetInput().SetSource(&input);
        scene.CreateNode("EventSystem")->AddComponent<EventSystem>();
        canvas = AddCanvas("Canvas", 0);
    }
    // Without this, a test that picked another size would pass it on to the next one.
    ~UiTestScene() { Screen::SetSize(Screen::kReferenceWidth, Screen::kReferenceHeight); }

    Canvas* AddCanvas(std::string name, int sortingOrder) {
        Node* n = scene.CreateNode(std::move(name));
        n->AddComponent<RectTransform>();
        auto* c = n->AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        n->AddComponent<GraphicRaycaster>();
        return c;
    }

    /// A UI node with a RectTransform under `parent` (null: the canvas).
    RectTransform* AddRect(std::string name, Node* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                           glm::vec2 pivot, glm::vec2 anchoredPosition, glm::vec2 sizeDelta) {
        Node* n = scene.CreateNode(std::move(name), parent ? parent : &canvas->GetNode());
        auto* rt = n->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->anchoredPosition = anchoredPosition;
        rt->sizeDelta = sizeDelta;
        return rt;
    }

    /// A centred image of `size` at `position` from its parent's centre.
    Image* AddImage(std::string name, Node* parent, glm::vec2 position, glm::vec2 size) {
        // Anchors and pivot in the middle make anchoredPosition the distance from centre to
        // centre, and sizeDelta the plain size.
        RectTransform* rt = AddRect(std::move(name), parent, glm::vec2(0.5f), glm::vec2(0.5f),
                                    glm::vec2(0.5f), position, size);
        return rt->GetNode().AddComponent<Image>();
    }

    // Relies on the node made in the constructor; destroying it would leave nothing to
    // dereference.
    EventSystem& Events() { return *scene.FindFirst<EventSystem>(); }

    Scene scene;
    ScriptedInput input;
    Canvas* canvas = nullptr;
};

}  // namespace th
