#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>

#include "engine/platform/Log.h"
#include "engine/ui/UiTestScene.h"
#include "game/services/DragUI.h"

namespace game {
namespace {

/// Two slots side by side on a panel, each holding an item that can be dragged:
///   Canvas / Panel (600 x 300 image) / SlotA (150 x 150 image at -200, 0) / ItemA (100 x 100 at 0, 0)
///                                     SlotB (150 x 150 image at 200, 0)  / ItemB (100 x 100 at 5, -3)
/// Screen 750 x 1334, canvas scale 1: the panel's centre is the screen's centre (375, 667).
struct Slots {
    Slots() {
        ui.scene.MakeActive();
        panel = &ui.AddImage("Panel", nullptr, {0, 0}, {600, 300})->GetNode();
        slotA = &ui.AddImage("SlotA", panel, {-200, 0}, {150, 150})->GetNode();
        slotB = &ui.AddImage("SlotB", panel, {200, 0}, {150, 150})->GetNode();
        itemA = &ui.AddImage("ItemA", slotA, {0, 0}, {100, 100})->GetNode();
        itemB = &ui.AddImage("ItemB", slotB, {5, -3}, {100, 100})->GetNode();
        dragA = itemA->AddComponent<DragUI>();
        itemB->AddComponent<DragUI>();
        ui.scene.RunFrames(1);
    }

    /// Presses at `from`, drags through a point past the drag threshold to `to`, and releases there.
    void DragAndDrop(glm::vec2 from, glm::vec2 to) {
        ui.input.Press(from);
        ui.scene.RunFrames(1);
        ui.input.MoveTo(from + glm::vec2(20, 20));
        ui.scene.RunFrames(1);
        ui.input.MoveTo(to);
        ui.scene.RunFrames(1);
        ui.input.Release();
        ui.scene.RunFrames(1);
    }

    bool ItemAIsHittable() const { return itemA->GetComponent<th::Image>()->raycastTarget; }

    th::UiTestScene ui;
    th::Node* panel = nullptr;
    th::Node* slotA = nullptr;
    th::Node* slotB = nullptr;
    th::Node* itemA = nullptr;
    th::Node* itemB = nullptr;
    DragUI* dragA = nullptr;
};

glm::vec2 PivotOnScreen(th::Node* n) {
    return glm::vec2(n->GetComponent<th::RectTransform>()->LocalToScreenMatrix() * glm::vec4(0, 0, 0, 1));
}

glm::vec3 LaidOutLocal(th::Node* n) {
    n->GetComponent<th::RectTransform>()->UpdateLayout();
    return n->GetTransform().LocalPosition();
}

TEST(DragUI, WhileDraggedTheItemHangsUnderTheCanvasUnderThePointerAndTakesNoHits) {
    Slots s;
    s.ui.input.Press({175, 667});
    s.ui.scene.RunFrames(1);
    s.ui.input.MoveTo({300, 900});
    s.ui.scene.RunFrames(1);

    EXPECT_EQ(s.itemA->Parent(), &s.ui.canvas->GetNode());
    EXPECT_EQ(s.dragA->myParent, s.slotA);
    const glm::vec2 pivot = PivotOnScreen(s.itemA);
    EXPECT_NEAR(pivot.x, 300.0f, 1e-3f);
    EXPECT_NEAR(pivot.y, 900.0f, 1e-3f);
    EXPECT_FALSE(s.ItemAIsHittable());
    std::vector<th::RaycastResult> hits;
    s.ui.Events().RaycastAll({300, 900}, hits);
    EXPECT_TRUE(hits.empty());
}

TEST(DragUI, ADropSwapsWithTheElementUnderThePointerOrGoesHome) {
    struct Case {
        const char* what;
        glm::vec2 drop;
        bool swaps;
    };
    const Case cases[] = {
        {"on the other item", {575, 667}, true},
        {"over nothing", {375, 1200}, false},
        // Its own slot (the pointer just past the item's edge) and the panel behind both slots hold
        // the item's home, so they cannot trade places with it.
        {"on its own slot", {240, 667}, false},
        {"on the panel", {375, 667}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        th::MemoryLogSink sink;
        Slots s;
        s.DragAndDrop({175, 667}, c.drop);

        EXPECT_TRUE(s.ItemAIsHittable());
        if (c.swaps) {
            EXPECT_EQ(s.itemA->Parent(), s.slotB);
            EXPECT_EQ(LaidOutLocal(s.itemA), glm::vec3(5, -3, 0));
            EXPECT_EQ(s.itemB->Parent(), s.slotA);
            EXPECT_EQ(LaidOutLocal(s.itemB), glm::vec3(0.0f));
            EXPECT_EQ(s.dragA->myParent, s.slotB);
            EXPECT_TRUE(sink.Has("ItemB"));
        } else {
            EXPECT_EQ(s.itemA->Parent(), s.slotA);
            EXPECT_EQ(LaidOutLocal(s.itemA), glm::vec3(0.0f));
            EXPECT_EQ(s.itemB->Parent(), s.slotB);
            EXPECT_EQ(LaidOutLocal(s.itemB), glm::vec3(5, -3, 0));
            EXPECT_EQ(s.slotA->Parent(), s.panel);
            EXPECT_EQ(s.panel->Parent(), &s.ui.canvas->GetNode());
        }
        EXPECT_EQ(sink.Count("ItemB"), c.swaps ? 1 : 0);
        for (const auto& e : sink.Entries()) {
            EXPECT_NE(e.level, th::LogLevel::Error) << e.text;
        }
    }
}

TEST(DragUI, ASwappedItemCanBeDraggedBack) {
    Slots s;
    s.DragAndDrop({175, 667}, {575, 667});
    // ItemA now sits in SlotB at (5, -3); ItemB in SlotA at its centre.
    s.DragAndDrop({580, 664}, {175, 667});
    EXPECT_EQ(s.itemA->Parent(), s.slotA);
    EXPECT_EQ(s.itemB->Parent(), s.slotB);
    EXPECT_EQ(LaidOutLocal(s.itemA), glm::vec3(0.0f));
    EXPECT_EQ(s.dragA->myParent, s.slotA);
    EXPECT_TRUE(s.ItemAIsHittable());
}

}  // namespace
}  // namespace game
