/*
 * Drives a ShowText label through its changeValue and changeTxt notifications and reads the result
 * from the Text two levels below it. The fixture builds the nodes while the label is off and then
 * switches it on, so each test starts with a label that has already cleared its placeholder. The
 * last two tests cover a label with no Text and one destroyed while a copy of its notification
 * lives on.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "engine/ui/Text.h"
#include "game/ui/ShowText.h"

namespace game {
namespace {

const th::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
const th::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

/// A label laid out as the platform templates make it: the text two levels below the label's node.
class ShowTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        th::Node* labelNode = scene.CreateNode("Label");
        // Kept off until the text exists below it, because a label that finds none reports it, as
        // the test with the bare node shows.
        labelNode->SetActive(false);
        th::Node* holder = scene.CreateNode("Canvas", labelNode);
        text = scene.CreateNode("Text", holder)->AddComponent<th::Text>();
        text->text = "0/0";  // the templates' placeholder
        text->color = th::Color{0.2f, 0.3f, 0.4f, 1.0f};
        label = labelNode->AddComponent<ShowText>();
        labelNode->SetActive(true);
    }

    th::Scene scene;
    th::Text* text = nullptr;
    ShowText* label = nullptr;
};

TEST_F(ShowTextTest, NothingIsShownUntilAValueIsGiven) {
    EXPECT_EQ(text->text, "") << "the placeholder reads as a count of this level's";
    label->changeValue.Invoke(0, 20);
    EXPECT_EQ(text->text, "0/20");
}

TEST_F(ShowTextTest, ACountShowsAgainstItsMaximumAndIsRedWhenFull) {
    // Red means the count has reached or passed its maximum, so 12/10 and 0/0 are red too. Whole
    // floats print without decimals, while 7.5 keeps its fraction.
    const struct {
        float cur;
        float max;
        const char* shown;
        th::Color color;
    } cases[] = {
        {10, 10, "10/10", kRed}, {9, 10, "9/10", kWhite},      {12, 10, "12/10", kRed},
        {0, 0, "0/0", kRed},     {7.5f, 10, "7.5/10", kWhite}, {0, 25, "0/25", kWhite},
    };
    for (const auto& c : cases) {
        label->changeValue.Invoke(c.cur, c.max);
        EXPECT_EQ(text->text, c.shown);
        EXPECT_EQ(text->color, c.color) << c.shown;
    }
}

TEST_F(ShowTextTest, ATextKeepsTheColourAndShowHideSwitchTheLabel) {
    // Turns the text red first, so the check after changeTxt can tell a kept colour from one reset
    // to white.
    label->changeValue.Invoke(10, 10);
    label->changeTxt.Invoke("Boss");
    EXPECT_EQ(text->text, "Boss");
    EXPECT_EQ(text->color, kRed);
    label->Hide();
    EXPECT_FALSE(label->GetNode().ActiveSelf());
    label->Show();
    EXPECT_TRUE(label->GetNode().ActiveSelf());
}

TEST_F(ShowTextTest, ALabelWithoutItsTextIsReportedAndIgnoresUpdates) {
    // The sink has to exist before the component is added: the node is already on, and the report
    // is expected straight after AddComponent.
    th::MemoryLogSink log;
    th::Node* bare = scene.CreateNode("Bare");
    auto* broken = bare->AddComponent<ShowText>();
    EXPECT_TRUE(log.Has("ShowText on 'Bare' has no Text on the first child of its first child"));
    broken->changeValue.Invoke(1, 2);
    EXPECT_EQ(broken->Label(), nullptr);
}

TEST_F(ShowTextTest, ADestroyedLabelIsNoLongerTold) {
    int told = 0;
    label->changeValue.AddListener([&](float, float) { ++told; });
    // The notification is a member of the label and goes with it, so the test invokes a copy. The
    // copy still holds the test's own listener, which is why told ends at 1.
    Notification<float, float> copy = label->changeValue;
    scene.Destroy(&label->GetNode());
    scene.RunFrames(1);
    copy.Invoke(3, 4);
    EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace game
