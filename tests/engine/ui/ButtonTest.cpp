/*
 * Feeds simulated pointer input to two buttons and checks which clicks, pressed states and
 * listener calls come out. Input calls are only queued up between frames as far as a test is
 * concerned; running a frame is what lets the buttons react, so a frame must follow the last input
 * before results are read. The parameterised cases cover when a press and release make a click,
 * and the later tests cover the pressed state with its tint and changes to the listener list.
 * Every button starts with one listener that adds to a counter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/UiTestScene.h"

namespace th {
namespace {

// Positions are in screen units with y upwards. A covers x 275 to 475 and y 617 to 717, B the same
// x range and y 917 to 1017; the third point lies outside both.
const glm::vec2 kOnA(375, 667);
const glm::vec2 kOnB(375, 967);
const glm::vec2 kNowhere(60, 60);

/// Two buttons, A at the screen centre and B 300 units above, counting their clicks.
struct TwoButtons {
    // The listeners keep pointers to the counters inside this object, so it must stay where it was
    // built and outlive its clicks. The counters' initialisers run before this body, so nothing
    // resets them afterwards.
    TwoButtons() {
        a = AddButton("A", {0, 0}, &clicksA);
        b = AddButton("B", {0, 300}, &clicksB);
    }
    // The Button goes on the same node as its Image, which supplies the area that the pointer can
    // hit.
    Button* AddButton(std::string name, glm::vec2 position, int* counter) {
        Image* image = ui.AddImage(std::move(name), nullptr, position, {200, 100});
        auto* button = image->GetNode().AddComponent<Button>();
        button->onClick.AddListener([counter] { ++*counter; });
        return button;
    }
    UiTestScene ui;
    Button* a = nullptr;
    Button* b = nullptr;
    int clicksA = 0;
    int clicksB = 0;
};

// One scripted action. The position matters only for Press and MoveTo; Release happens wherever
// the pointer is, and Frame runs the scene once.
struct Step {
    enum Kind { Press, MoveTo, Release, Frame } kind;
    glm::vec2 position{0.0f};
};

// A script with its expected clicks. A null setup leaves the two buttons as built.
struct ClickCase {
    const char* name;
    void (*setup)(TwoButtons&);
    std::vector<Step> steps;
    int clicksA;
    int clicksB;
    // GoogleTest finds this friend by argument-dependent lookup and prints the case name in its
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }
};

class ButtonClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ButtonClicks, CountsPressAndReleaseOverTheSameButton) {
    const ClickCase& c = GetParam();
    TwoButtons t;
    if (c.setup) {
        c.setup(t);
    }
    // Actions with no Frame between them fall into the same scene frame, which is how a press and
    // release within one frame are scripted.
    for (const Step& s : c.steps) {
        switch (s.kind) {
            case Step::Press:
                t.ui.input.Press(s.position);
                break;
            case Step::MoveTo:
                t.ui.input.MoveTo(s.position);
                break;
            case Step::Release:
                t.ui.input.Release();
                break;
            case Step::Frame:
                t.ui.scene.RunFrames(1);
                break;
        }
    }
    // Most scripts end with a Release, which needs one more frame to take effect.
    t.ui.scene.RunFrames(1);
    EXPECT_EQ(t.clicksA, c.clicksA);
    EXPECT_EQ(t.clicksB, c.clicksB);
}

using S = Step;
// A click needs the press and the release over the same button; the path between them does not
// matter, so leaving A and returning still counts. The drag case moves from x = 295 to 455, inside
// A's 275 to 475. A press on one button with the release on the other clicks neither.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonClicks,
    ::testing::Values(
        ClickCase{"tap within one frame", nullptr, {{S::Press, kOnA}, {S::Release}}, 1, 0},
        ClickCase{
            "press, then release a frame later", nullptr, {{S::Press, kOnA}, {S::Frame}, {S::Release}}, 1, 0},
        ClickCase{"press on A, release on B",
                  nullptr,
                  {{S::Press, kOnA}, {S::Frame}, {S::MoveTo, kOnB}, {S::Frame}, {S::Release}},
                  0,
                  0},
        ClickCase{"press on B, release on A",
                  nullptr,
                  {{S::Press, kOnB}, {S::Frame}, {S::MoveTo, kOnA}, {S::Frame}, {S::Release}},
                  0,
                  0},
        ClickCase{"leave A and come back before the release",
                  nullptr,
                  {{S::Press, kOnA},
                   {S::Frame},
                   {S::MoveTo, kOnB},
                   {S::Frame},
                   {S::MoveTo, kOnA},
                   {S::Frame},
                   {S::Release}},
                  1,
                  0},
        ClickCase{"press on nothing, release on A",
                  nullptr,
                  {{S::Press, kNowhere}, {S::Frame}, {S::MoveTo, kOnA}, {S::Frame}, {S::Release}},
                  0,
                  0},
        ClickCase{"a drag that ends on the same button still clicks",
                  nullptr,
                  {{S::Press, kOnA + glm::vec2(-80, 0)},
                   {S::Frame},
                   {S::MoveTo, kOnA + glm::vec2(80, 0)},
                   {S::Frame},
                   {S::Release}},
                  1,
                  0},
        ClickCase{"two taps, two clicks",
                  nullptr,
                  {{S::Press, kOnA}, {S::Release}, {S::Frame}, {S::Press, kOnA}, {S::Release}},
                  2,
                  0},
        ClickCase{"not interactable",
                  [](TwoButtons& t) { t.a->interactable = false; },
                  {{S::Press, kOnA}, {S::Release}},
                  0,
                  0},
        ClickCase{"button component switched off",
                  [](TwoButtons& t) { t.a->SetEnabled(false); },
                  {{S::Press, kOnA}, {S::Release}},
                  0,
                  0},
        ClickCase{"covered by an image drawn over it",
                  [](TwoButtons& t) {
                      // The cover is created after the buttons and so drawn over them. It spans y
                      // 467 to 867, hiding A but not B, and takes the hit without being a button
                      // itself.
                      t.ui.AddImage("cover", nullptr, {0, 0}, {400, 400});
                  },
                  {{S::Press, kOnA}, {S::Release}},
                  0,
                  0},
        ClickCase{"hit through a child graphic of the button",
                  [](TwoButtons& t) {
                      // The icon is the topmost hit at A's centre but has no Button, so the click
                      // has to be passed up to the parent node that does.
                      t.ui.AddImage("icon", &t.a->GetNode(), {0, 0}, {40, 40});
                  },
                  {{S::Press, kOnA}, {S::Release}},
                  1,
                  0}));

// The release happens over B, so it yields no click, yet it must still end A's pressed state and
// restore its normal tint.
TEST(ButtonState, IsPressedBetweenPressAndReleaseAndTintsAccordingly) {
    TwoButtons t;
    t.ui.input.Press(kOnA);
    t.ui.scene.RunFrames(1);
    EXPECT_TRUE(t.a->IsPressed());
    EXPECT_EQ(t.a->CurrentTint(), t.a->pressedColor);
    EXPECT_FALSE(t.b->IsPressed());
    t.ui.input.MoveTo(kOnB);
    t.ui.input.Release();
    t.ui.scene.RunFrames(1);
    EXPECT_FALSE(t.a->IsPressed());
    EXPECT_EQ(t.a->CurrentTint(), t.a->normalColor);
    // The setup never assigns targetGraphic, so the button must have found the Image on its own
    // node.
    EXPECT_EQ(t.a->targetGraphic.Get(), t.a->GetNode().GetComponent<Image>());
}

// A's counter listener is already registered when a test begins. It runs ahead of the test's own
// listeners, and clicksA shows whether a click took place at all.
class ButtonListeners : public ::testing::Test {
protected:
    void Click() {
        t.ui.input.Press(kOnA);
        t.ui.input.Release();
        t.ui.scene.RunFrames(1);
    }
    TwoButtons t;
    std::vector<std::string> calls;
};

// Removing an id twice returns false the second time. The counter listener survives the single
// removal, so clicksA reaches 1, but RemoveAllListeners drops it too and the second click leaves
// everything unchanged.
TEST_F(ButtonListeners, RemovedListenersAreNotCalled) {
    const ListenerId first = t.a->onClick.AddListener([this] { calls.push_back("first"); });
    t.a->onClick.AddListener([this] { calls.push_back("second"); });
    EXPECT_TRUE(t.a->onClick.RemoveListener(first));
    EXPECT_FALSE(t.a->onClick.RemoveListener(first));
    Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
    EXPECT_EQ(t.clicksA, 1);

    t.a->onClick.RemoveAllListeners();
    Click();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(t.clicksA, 1);
}

// The callback holds a raw Page pointer, so it must not run after the page is destroyed; the guard
// passed to AddListener prevents that. The Ref turns empty on destruction and confirms that the
// page is really gone before the second click.
TEST_F(ButtonListeners, ListenerGuardedByADestroyedObjectIsSkipped) {
    struct Page : Component {
        int clicks = 0;
    };
    Page* page = t.ui.scene.CreateNode("page")->AddComponent<Page>();
    Ref<Page> pageRef(page);
    t.a->onClick.AddListener(page, [page] { ++page->clicks; });
    Click();
    EXPECT_EQ(page->clicks, 1);
    t.ui.scene.Destroy(&page->GetNode());
    t.ui.scene.RunFrames(1);
    ASSERT_FALSE(pageRef);
    EXPECT_EQ(t.a->onClick.ListenerCount(), 1);  // the counter of the fixture only
    Click();
    EXPECT_EQ(t.clicksA, 2);
}

// A listener added during a call waits for the next click, and one removed before its turn is
// skipped. The first click therefore gives "once" and "remover"; the second gives "remover" and
// "added".
TEST_F(ButtonListeners, ListenersMayChangeTheListWhileItRuns) {
    ListenerId self = 0;
    // The id is captured by reference because it is known only after AddListener returns. The
    // callback still uses its captures after removing itself, so its closure must stay alive until
    // it returns.
    self = t.a->onClick.AddListener([&] {
        calls.push_back("once");
        t.a->onClick.RemoveListener(self);
        t.a->onClick.AddListener([&] { calls.push_back("added"); });
    });
    ListenerId victim = 0;
    t.a->onClick.AddListener([&] {
        calls.push_back("remover");
        t.a->onClick.RemoveListener(victim);
    });
    victim = t.a->onClick.AddListener([&] { calls.push_back("victim"); });
    Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "remover"}));
    calls.clear();
    Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "added"}));
}

}  // namespace
}  // namespace th
