/*
 * Loads the tutorial hand and a level with a Guide from JSON text, instantiates both and checks
 * that the "@" references and plain values arrive in the components. Loading yields a template
 * first, and the node tree exists only after Instantiate, so references are read from the
 * instances.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/control/GuideFixture.h"

namespace game::testing {
namespace {

/// The hand as designers lay it out under the canvas, and a level whose `Guide` walks two platforms.
constexpr const char* kHand = R"({"name": "GuideHand", "components": [
    {"type": "RectTransform", "sizeDelta": [0, 0], "anchoredPosition": [0, -150]},
    {"type": "GuideUI", "centerTran": "@Center", "hand": "@Center/Hand", "downPosTran": "@DownPos",
     "imgDownLine": "@DownLine", "imgSliderLine": "@SliderLine"}],
  "children": [
    {"name": "DownLine", "components": [
        {"type": "RectTransform", "pivot": [0.5, 1], "sizeDelta": [12, 160]},
        {"type": "Image", "sprite": "guide_line", "raycastTarget": false}]},
    {"name": "SliderLine", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, -160], "sizeDelta": [260, 12]},
        {"type": "Image", "sprite": "guide_line", "raycastTarget": false}]},
    {"name": "DownPos", "components": [{"type": "RectTransform", "anchoredPosition": [0, -160],
                                        "sizeDelta": [0, 0]}]},
    {"name": "Center", "components": [{"type": "RectTransform", "sizeDelta": [0, 0]}],
     "children": [
        {"name": "Hand", "components": [
            {"type": "RectTransform", "pivot": [0.3, 0.9], "sizeDelta": [120, 140]},
            {"type": "Image", "sprite": "guide_hand", "raycastTarget": false}]}]}]})";

// The angles differ in sign and size, so a mix-up of the two path entries would show in the check
// of the second one.
constexpr const char* kLevel = R"({"name": "Guide", "children": [
    {"name": "Start", "components": [{"type": "Platform", "maxVolume": 20}]},
    {"name": "P1A", "components": [{"type": "Platform", "maxVolume": 20}]},
    {"name": "Carrier", "components": [{"type": "Player"}]},
    {"name": "Tutorial", "components": [{"type": "Guide", "_player": "@Carrier",
        "_list": [{"curPlatform": "@Start", "nextAngle": -23.6}, {"curPlatform": "@P1A", "nextAngle": 32.5}]}]}]})";

class GuideDataTest : public GuideFixture {};

TEST_F(GuideDataTest, HandAndPathLoadFromDesignerData) {
    std::vector<std::string> errors;
    th::TemplateRef hand = library->LoadText("hand.json", kHand, false, errors);
    ASSERT_TRUE(hand) << (errors.empty() ? "" : errors.front());
    th::TemplateRef level = library->LoadText("guide.json", kLevel, false, errors);
    ASSERT_TRUE(level) << (errors.empty() ? "" : errors.front());

    // The fixture's canvas already holds a hand built in code, so the checks go through this new
    // node and not through guideUi.
    th::Node* handNode = hand.Instantiate(scene, canvas);
    auto* loaded = handNode->GetComponent<GuideUI>();
    EXPECT_EQ(loaded->centerTran->GetNode().Name(), "Center");
    EXPECT_EQ(loaded->hand->GetNode().Name(), "Hand");
    // The JSON's -160 tells this DownPos from the fixture's own, which lies at -200.
    EXPECT_EQ(loaded->downPosTran->anchoredPosition.y, -160.0f);
    EXPECT_EQ(loaded->imgDownLine->GetNode().Name(), "DownLine");
    EXPECT_EQ(loaded->imgSliderLine->GetNode().Name(), "SliderLine");
    // The JSON does not set value, so 0.3 is what the component has by itself. The same goes for
    // the guide's timer of 1 below.
    EXPECT_FLOAT_EQ(loaded->value, 0.3f);

    th::Node* levelNode = level.Instantiate(scene);
    auto* guide = levelNode->Find("Tutorial")->GetComponent<Guide>();
    // The reference names a node, but the field receives the Player component on it.
    EXPECT_EQ(guide->_player.Get(), levelNode->Find("Carrier")->GetComponent<Player>());
    // Stops the test here if an entry is missing, because index 1 is read next.
    ASSERT_EQ(guide->_list.size(), 2u);
    // The node carries a Platform, which is looked up here through its base type.
    EXPECT_EQ(guide->_list[1].curPlatform.Get(), levelNode->Find("P1A")->GetComponent<BasePlatform>());
    EXPECT_FLOAT_EQ(guide->_list[1].nextAngle, 32.5f);
    EXPECT_FLOAT_EQ(guide->timer, 1.0f);
}

}  // namespace
}  // namespace game::testing
