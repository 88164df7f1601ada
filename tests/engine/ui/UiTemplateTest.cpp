/*
 * Loads UI pages from JSON templates and checks that they become working components, and that bad
 * values are refused with the path to the fault. Text goes through the TemplateLibrary, which
 * relies on the component types registered in the fixture; a good template is then instantiated in
 * the test scene and clicked with scripted input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/TemplateLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiTestScene.h"

namespace th {
namespace {

// "@Retry" refers to a node by name, here the button's own node, whose Image it picks. The label
// stretches over the whole page, including the button.
constexpr const char* kFailPage = R"({
  "name": "FailPage",
  "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 3}, {"type": "GraphicRaycaster"}],
  "children": [
    {"name": "Retry", "components": [
      {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
       "anchoredPosition": [-20, -20], "sizeDelta": [100, 100]},
      {"type": "Image", "sprite": "retry", "color": "#FFFFFF80"},
      {"type": "Button", "targetGraphic": "@Retry"}]},
    {"name": "Count", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Text", "text": "<color=red>12</color>/20", "alignment": "LowerRight", "fontSize": 40}]}
  ]
})";

class UiTemplateTest : public ::testing::Test {
protected:
    // Members are built in the order declared, so the registry exists before the library that
    // takes it. It is filled after that, so the library has to see types registered later.
    UiTemplateTest() : ui(1080, 2340) { RegisterUiComponents(registry); }
    UiTestScene ui;
    ComponentRegistry registry;
    TemplateLibrary library{".", registry};
};

TEST_F(UiTemplateTest, LoadedPageLaysOutAndClicks) {
    std::vector<std::string> errors;
    TemplateRef t = library.LoadText("fail.json", kFailPage, false, errors);
    // The check for an empty list is needed because front() on an empty vector is undefined.
    ASSERT_TRUE(t) << (errors.empty() ? "" : errors.front());
    Node* page = t.Instantiate(ui.scene);
    auto* button = page->Find("Retry")->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    // The reference must lead to the Image of this instance.
    EXPECT_EQ(button->targetGraphic.Get(), page->Find("Retry")->GetComponent<Image>());
    EXPECT_EQ(page->GetComponent<Canvas>()->sortingOrder, 3);
    auto* count = page->Find("Count")->GetComponent<Text>();
    EXPECT_EQ(count->alignment, TextAnchor::LowerRight);
    EXPECT_EQ(count->PlainText(), "12/20");
    EXPECT_FALSE(count->raycastTarget);

    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // Top right corner, 20 canvas units (28.8 px) in from both edges, 144 px wide.
    ui.input.Press({1080 - 28.8f - 72, 2340 - 28.8f - 72});
    // Press and release both come before the frame and must still make one click.
    ui.input.Release();
    ui.scene.RunFrames(1);
    EXPECT_EQ(clicks, 1);
    // 20 pixels from the edges is inside the 28.8-pixel margin, so the button is missed. The label
    // does lie here, but it isn't a raycast target.
    ui.input.MoveTo({1080 - 20, 2340 - 20});
    ui.scene.RunFrames(1);
    EXPECT_FALSE(ui.Events().IsPointerOverUI());
}

TEST_F(UiTemplateTest, RefusesValuesOutOfRange) {
    for (const auto& [component, path] : {
             std::pair{R"({"type": "Image", "fillAmount": 2})", "/components/0/fillAmount"},
             std::pair{R"({"type": "Text", "alignment": "Middle"})", "/components/0/alignment"},
             std::pair{R"({"type": "Text", "fontSize": 0})", "/components/0/fontSize"},
             std::pair{R"({"type": "RectTransform", "pivot": [0.5, 1.5]})", "/components/0/pivot/1"},
             std::pair{R"({"type": "Canvas", "matchWidthOrHeight": -0.1})",
                       "/components/0/matchWidthOrHeight"},
             std::pair{R"({"type": "Button", "targetGraphic": "@"})", "/components/0/targetGraphic"},
         }) {
        std::vector<std::string> errors;
        // Wraps the component as the sole one of a minimal node, which is why the paths start with
        // /components/0. For the pivot [0.5, 1.5] the path goes on to /1, the second element.
        EXPECT_FALSE(library.LoadText(
            "x.json", std::string(R"({"name": "X", "components": [)") + component + "]}", false, errors));
        // One bad value must give one error, without others in its wake.
        ASSERT_EQ(errors.size(), 1u) << component;
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    }
}

}  // namespace
}  // namespace th
