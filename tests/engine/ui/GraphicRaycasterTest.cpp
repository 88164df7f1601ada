/*
 * Checks which graphics a screen point hits and in what order, within one canvas and across
 * several. Most checks query the event system directly and compare node names, topmost first; the
 * last test moves the pointer and runs frames to check the pointer-over-UI answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "engine/ui/UiTestScene.h"

namespace th {
namespace {

// Reduces the hits to node names and keeps their order, so a single vector comparison checks both
// the set and the stacking.
std::vector<std::string> HitNames(EventSystem& events, glm::vec2 point) {
    std::vector<RaycastResult> hits;
    events.RaycastAll(point, hits);
    std::vector<std::string> names;
    for (const RaycastResult& h : hits) {
        names.push_back(h.node->Name());
    }
    return names;
}

const glm::vec2 kCentre(375, 667);

// Children are drawn over their parent and later siblings over earlier ones, which gives overlay,
// button, panel, background at the centre. A point 90 to the right leaves the overlay, 25 to each
// side, but not the button, 100 to each side. At (5, 5) only the background is left, as the panel
// starts at x = 75.
TEST(GraphicRaycast, ListsTargetsTopmostFirstAndSkipsTheOthers) {
    UiTestScene ui;
    Node* background = &ui.AddImage("background", nullptr, {0, 0}, {750, 1334})->GetNode();
    Node* panel = &ui.AddImage("panel", background, {0, 0}, {600, 600})->GetNode();
    ui.AddImage("button", panel, {0, 0}, {200, 100});
    // Drawn later, but ignored: a text (not a target by default), an inactive node, a switched-off
    // component, a non-target image, and an image elsewhere.
    ui.AddRect("label", panel, glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.5f), {0, 0}, {200, 100})
        ->GetNode()
        .AddComponent<Text>();
    ui.AddImage("hidden", panel, {0, 0}, {300, 300})->GetNode().SetActive(false);
    ui.AddImage("off", panel, {0, 0}, {300, 300})->SetEnabled(false);
    ui.AddImage("decoration", panel, {0, 0}, {300, 300})->raycastTarget = false;
    ui.AddImage("elsewhere", panel, {250, 250}, {50, 50});
    // A later sibling of the panel is drawn over the panel and everything in it.
    ui.AddImage("overlay", background, {0, 0}, {50, 50});

    EXPECT_EQ(HitNames(ui.Events(), kCentre),
              (std::vector<std::string>{"overlay", "button", "panel", "background"}));
    EXPECT_EQ(HitNames(ui.Events(), kCentre + glm::vec2(90, 0)),
              (std::vector<std::string>{"button", "panel", "background"}));
    EXPECT_EQ(HitNames(ui.Events(), {5, 5}), (std::vector<std::string>{"background"}));
}

// A higher sorting order comes first, and on a tie the canvas later in the scene wins, so
// "laterImage" precedes "base". The canvas with order 10 would lead the list, but its raycaster is
// disabled and it adds no hits.
TEST(GraphicRaycast, OrdersCanvasesBySortingOrderThenSceneOrder) {
    UiTestScene ui;
    ui.AddImage("base", nullptr, {0, 0}, {100, 100});
    Canvas* popup = ui.AddCanvas("Popup", 5);
    ui.AddImage("popupImage", &popup->GetNode(), {0, 0}, {100, 100});
    Canvas* sameOrderLater = ui.AddCanvas("Later", 0);
    ui.AddImage("laterImage", &sameOrderLater->GetNode(), {0, 0}, {100, 100});
    Canvas* noInput = ui.AddCanvas("Labels", 10);
    ui.AddImage("labelBack", &noInput->GetNode(), {0, 0}, {100, 100});
    noInput->GetNode().GetComponent<GraphicRaycaster>()->SetEnabled(false);

    EXPECT_EQ(HitNames(ui.Events(), kCentre), (std::vector<std::string>{"popupImage", "laterImage", "base"}));
    // No frame runs between this change and the next query, so the sorting order must be read
    // afresh at each raycast.
    popup->sortingOrder = -1;
    EXPECT_EQ(HitNames(ui.Events(), kCentre), (std::vector<std::string>{"laterImage", "base", "popupImage"}));
}

// The second probe lies on the caption, which is visible text but not a raycast target by default,
// so it must not count as UI.
TEST(GraphicRaycast, PointerOverUiMeansARaycastTargetUnderThePointer) {
    UiTestScene ui;
    ui.AddImage("button", nullptr, {0, 0}, {200, 100});
    ui.AddRect("caption", nullptr, glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.5f), {0, 300}, {200, 100})
        ->GetNode()
        .AddComponent<Text>();
    struct Probe {
        glm::vec2 point;
        bool over;
    };
    for (const Probe& p :
         {Probe{kCentre, true}, Probe{kCentre + glm::vec2(0, 300), false}, Probe{{10, 10}, false}}) {
        ui.input.MoveTo(p.point);
        // The pointer-over state is checked after a frame, in which the event system can take in
        // the new position.
        ui.scene.RunFrames(1);
        EXPECT_EQ(ui.Events().IsPointerOverUI(), p.over) << p.point.x << ", " << p.point.y;
    }
}

}  // namespace
}  // namespace th
