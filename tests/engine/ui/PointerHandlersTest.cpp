/*
 * Drives scripted presses, moves and releases through a UI scene and checks which components hear
 * which pointer events, and in what order. A test sets the pointer on ui.input and then runs a
 * frame, in which the scene's EventSystem turns the new state into handler calls. Recorder turns
 * those calls into strings such as "down@300", so a whole gesture is compared as one list. Input
 * set between two RunFrames calls counts as one step, so moving a RunFrames call changes the
 * expected events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiTestScene.h"

namespace th {
namespace {

/// Records every pointer event it gets, with the pointer's x.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    std::vector<std::string> events;
    std::vector<std::string>* sink = nullptr;  ///< also written, to outlive the recorder
    void OnPointerDown(const PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Add("click", e); }
    void OnBeginDrag(const PointerEventData& e) override { Add("begin", e); }
    void OnDrag(const PointerEventData& e) override { Add("drag", e); }
    void OnEndDrag(const PointerEventData& e) override { Add("end", e); }

private:
    // Cuts x to a whole number so that entries compare exactly as text. The sink gets its copy at
    // once, since events goes away with the component.
    void Add(const char* what, const PointerEventData& e) {
        events.push_back(std::string(what) + "@" + std::to_string(static_cast<int>(e.position.x)));
        if (sink) {
            sink->push_back(events.back());
        }
    }
};

/// Starts something on the first press anywhere over it, as a guide page does.
class PressToStart : public Component, public IPointerDownHandler {
public:
    int presses = 0;
    void OnPointerDown(const PointerEventData&) override { ++presses; }
};

using Events = std::vector<std::string>;

TEST(PointerHandlers, DragEventsFollowTheThresholdAndGoToTheNodeAboveTheHit) {
    UiTestScene ui;
    // The handler sits on a parent without a graphic; the hit is its child image.
    RectTransform* area =
        ui.AddRect("area", nullptr, glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.5f), {0, 0}, {400, 400});
    auto* recorder = area->GetNode().AddComponent<Recorder>();
    ui.AddImage("surface", &area->GetNode(), {0, 0}, {400, 400});

    ui.input.Press({300, 667});
    ui.scene.RunFrames(1);
    ui.input.MoveTo({305, 667});  // under the 10-pixel threshold
    ui.scene.RunFrames(1);
    // Now 12 pixels from the press at 300, past the threshold, so begin and drag both arrive in
    // this frame with x 312.
    ui.input.MoveTo({312, 667});
    ui.scene.RunFrames(1);
    ui.scene.RunFrames(1);  // no move, no drag event
    ui.input.MoveTo({320, 667});
    ui.scene.RunFrames(1);
    ui.input.Release();
    ui.scene.RunFrames(1);
    // Release gives up, click, end in that order. The click comes even after a drag, because the
    // pointer is still over the same handler.
    EXPECT_EQ(recorder->events,
              (Events{"down@300", "begin@312", "drag@312", "drag@320", "up@320", "click@320", "end@320"}));
}

TEST(PointerHandlers, ReleaseGoesToThePressedNodeWhereverThePointerIs) {
    UiTestScene ui;
    Image* left = ui.AddImage("left", nullptr, {-200, 0}, {100, 100});
    Image* right = ui.AddImage("right", nullptr, {200, 0}, {100, 100});
    auto* leftRecorder = left->GetNode().AddComponent<Recorder>();
    auto* rightRecorder = right->GetNode().AddComponent<Recorder>();
    ui.input.Press({175, 667});
    ui.scene.RunFrames(1);
    // The images are centred at x 175 and 575 on the 750-wide screen, so this drag ends in the
    // middle of the right one.
    ui.input.MoveTo({575, 667});
    ui.scene.RunFrames(1);
    ui.input.Release();
    ui.scene.RunFrames(1);
    // No click here: the pointer was released away from the pressed node.
    EXPECT_EQ(leftRecorder->events, (Events{"down@175", "begin@575", "drag@575", "up@575", "end@575"}));
    EXPECT_TRUE(rightRecorder->events.empty());
}

TEST(PointerHandlers, PressOnAFullScreenPageReachesItsHandlerOnce) {
    UiTestScene ui;
    RectTransform* page = ui.AddRect("guide", nullptr, {0, 0}, {1, 1}, glm::vec2(0.5f), {0, 0}, {0, 0});
    page->GetNode().AddComponent<Image>()->color.a = 0.0f;  // invisible, still catches presses
    auto* starter = page->GetNode().AddComponent<PressToStart>();
    ui.input.Press({20, 1300});
    // The press is held over three frames and must still count once.
    ui.scene.RunFrames(3);
    ui.input.Release();
    ui.scene.RunFrames(1);
    EXPECT_EQ(starter->presses, 1);

    starter->SetEnabled(false);
    // Press and release fall within one frame; a disabled handler must not hear even that.
    ui.input.Press({20, 1300});
    ui.input.Release();
    ui.scene.RunFrames(1);
    EXPECT_EQ(starter->presses, 1);
}

TEST(PointerHandlers, DestroyedPressTargetHearsNothingMore) {
    UiTestScene ui;
    Image* image = ui.AddImage("target", nullptr, {0, 0}, {100, 100});
    // Lives in the test body because the recorder dies with its node, so its own list can't be
    // read at the end.
    Events heard;
    image->GetNode().AddComponent<Recorder>()->sink = &heard;
    ui.input.Press({375, 667});
    ui.scene.RunFrames(1);
    ui.scene.Destroy(&image->GetNode());
    ui.scene.RunFrames(1);
    ui.input.MoveTo({400, 667});
    ui.scene.RunFrames(1);
    ui.input.Release();
    ui.scene.RunFrames(1);
    EXPECT_EQ(heard, (Events{"down@375"}));
}

}  // namespace
}  // namespace th
