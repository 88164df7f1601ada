/*
 * Checks where HudLayout puts the HUD as the window's shape changes. The fixture builds a canvas
 * with the HUD strip, four children and the boss's bar, then the test sets one screen size after
 * another and calls the layout's Update by hand, with no scene frame run. Results are read back in
 * two ways: as screen boxes through Box, Inside and Apart for wide windows, and as a text of the
 * raw rect fields for windows that should show the strip. The screen size is static, so it is put
 * back when the test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/HudLayout.h"

namespace game {
namespace {

/// Screen pixels from the bottom left: x0, y0, x1, y1.
glm::vec4 Box(th::RectTransform& rect) {
    // Both limits start from the first corner and grow over the four, so the order in which the
    // corners come does not matter.
    std::array<glm::vec2, 4> c;
    rect.GetWorldCorners(c);
    glm::vec2 low = c[0], high = c[0];
    for (const glm::vec2& p : c) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    return {low, high};
}

bool Inside(const glm::vec4& inner, const glm::vec4& outer) {
    // A hundredth of a pixel of slack, so a child lying exactly on the edge does not fail through
    // float rounding.
    constexpr float e = 0.01f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.z <= outer.z + e &&
           inner.w <= outer.w + e;
}

bool Apart(const glm::vec4& a, const glm::vec4& b) {
    // A gap along one axis is enough, and touching counts as apart: boxes spanning x 0 to 96 and
    // 96 to 192 pass.
    return a.z <= b.x || b.z <= a.x || a.w <= b.y || b.w <= a.y;
}

/// The HUD as the scene lays it out: a strip at the top of a 750 x 1334 canvas holding two buttons, the
/// level's name and the coins, and the boss's bar under it.
class HudLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        th::Screen::SetSize(450, 800);
        th::Node* root = scene.CreateNode("Canvas");
        // The tree stays off until the rects have their values and the layout knows the node below
        // it, so no component is enabled half set up.
        root->SetActive(false);
        th::Canvas* canvas = root->AddComponent<th::Canvas>();
        canvas->referenceResolution = {750, 1334};
        canvas->scaleMode = th::CanvasScaleMode::FitReference;
        root->AddComponent<th::RectTransform>();
        th::Node* hudNode = scene.CreateNode("Hud", root);
        // The strip hangs 16 under the top and is 124 high, so it ends at 140; the boss's bar,
        // placed at 156, leaves another 16 between them.
        hud = Place(hudNode, {0, 1}, {1, 1}, {0.5f, 1}, {0, -16}, {-24, 124});
        const glm::vec2 sizes[] = {{96, 96}, {96, 96}, {240, 80}, {200, 80}};
        for (const glm::vec2 size : sizes) {
            // The four differ in size alone and share one centre, so they overlap here. The test
            // can find them apart in a side bar only when the layout has moved them.
            children.push_back(Place(scene.CreateNode("Child", hudNode), {0.5f, 0.5f}, {0.5f, 0.5f},
                                     {0.5f, 0.5f}, {0, 0}, size));
        }
        th::Node* barNode = scene.CreateNode("BossBar", root);
        bar = Place(barNode, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -156}, {520, 64});
        layout = hudNode->AddComponent<HudLayout>();
        layout->below = barNode;
        root->SetActive(true);
    }
    void TearDown() override {
        // Other tests in the same process read this static size, so it must not stay at the last
        // case's window.
        th::Screen::SetSize(th::Screen::kReferenceWidth, th::Screen::kReferenceHeight);
    }

    static th::RectTransform* Place(th::Node* node, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                                    glm::vec2 position, glm::vec2 size) {
        auto* rect = node->AddComponent<th::RectTransform>();
        rect->anchorMin = anchorMin;
        rect->anchorMax = anchorMax;
        rect->pivot = pivot;
        rect->anchoredPosition = position;
        rect->sizeDelta = size;
        return rect;
    }
    // Joins the five fields a layout can change into one string, so a rect is compared in one
    // check and a failure prints its values. std::to_string gives six decimals, which is the
    // precision of the comparison.
    static std::string Fields(const th::RectTransform& r) {
        const auto v = [](glm::vec2 p) { return std::to_string(p.x) + "," + std::to_string(p.y) + " "; };
        return v(r.anchorMin) + v(r.anchorMax) + v(r.pivot) + v(r.anchoredPosition) + v(r.sizeDelta);
    }

    th::Scene scene;
    th::RectTransform* hud = nullptr;
    th::RectTransform* bar = nullptr;
    std::vector<th::RectTransform*> children;
    HudLayout* layout = nullptr;
};

// Wide windows put the HUD in the bar left of the canvas, its children in rows inside it and apart, and
// the boss's bar up at the top; windows whose bars are too narrow, and every phone, get the file's strip
// back exactly, whatever came before.
TEST_F(HudLayoutTest, AWideWindowPutsTheHudInTheSideBarAndANarrowOneGetsTheStripBack) {
    // Taken while the window is still SetUp's 450 x 800, a size the cases below list as too
    // narrow, so these are the strip's own values.
    std::vector<std::string> strip;
    for (th::RectTransform* r : {hud, bar, children[0], children[1], children[2], children[3]}) {
        strip.push_back(Fields(*r));
    }
    // Wide and narrow sizes alternate, so each narrow case has to undo the side layout of the case
    // before it.
    const struct {
        int width, height;
        bool side;
    } cases[] = {{1280, 720, true}, {450, 800, false}, {1920, 1080, true},
                 {600, 800, false}, {800, 600, true},  {1080, 2340, false}};
    for (const auto& c : cases) {
        th::Screen::SetSize(c.width, c.height);
        layout->Update();
        const std::string at = std::to_string(c.width) + " x " + std::to_string(c.height);
        ASSERT_EQ(layout->Side(), c.side) << at;
        if (!c.side) {
            size_t i = 0;
            // The same order as when the strip was recorded, since i pairs each rect with its
            // saved text.
            for (th::RectTransform* r : {hud, bar, children[0], children[1], children[2], children[3]}) {
                EXPECT_EQ(Fields(*r), strip[i++]) << at;
            }
            continue;
        }
        const float scale = scene.FindFirst<th::Canvas>()->ScaleFactor();
        // The canvas is centred, so half of the width it leaves over lies on its left. With a
        // scale of 0.54 at 1280 wide it covers 405 pixels and the bar ends at 437.5.
        const float barRight = (c.width - 750.0f * scale) * 0.5f;
        const glm::vec4 box = Box(*hud);
        EXPECT_GT(box.x, 0.0f) << at;
        EXPECT_LT(box.z, barRight) << at << ": the HUD stays out of the canvas";
        // The margin of 16 is in canvas units, so it shrinks or grows with the scale before it is
        // taken off the window's height in pixels.
        EXPECT_NEAR(box.w, c.height - 16.0f * scale, 0.5f) << at;
        for (size_t i = 0; i < children.size(); ++i) {
            const glm::vec4 child = Box(*children[i]);
            EXPECT_TRUE(Inside(child, box)) << at << ": child " << i;
            // Looking only at earlier children tests each pair once, six pairs for four children.
            for (size_t j = 0; j < i; ++j) {
                EXPECT_TRUE(Apart(child, Box(*children[j]))) << at << ": children " << j << " and " << i;
            }
        }
        EXPECT_NEAR(Box(*bar).w, box.w, 0.5f) << at << ": the boss's bar moves up to the top";
    }
}

}  // namespace
}  // namespace game
