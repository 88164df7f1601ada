#include <gtest/gtest.h>

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "game/services/SlideGesture.h"

namespace game {
namespace {

class SlideGestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.GetInput().SetSource(&input);
        slide = scene.CreateNode("Slide")->AddComponent<SlideGesture>();
        slide->OnSlide.AddListener([this](glm::vec3 v) { heard.push_back(v); });
    }
    void TearDown() override {
        th::Screen::SetSize(th::Screen::kReferenceWidth, th::Screen::kReferenceHeight);
    }

    /// Runs one frame and returns the one value it sent.
    glm::vec3 Frame() {
        heard.clear();
        scene.RunFrames(1);
        EXPECT_EQ(heard.size(), 1u);
        return heard.empty() ? glm::vec3(-999.0f) : heard.back();
    }

    th::Scene scene;
    th::ScriptedInput input;
    SlideGesture* slide = nullptr;
    std::vector<glm::vec3> heard;
};

TEST_F(SlideGestureTest, MovesAreScaledToThePortraitReferenceScreen) {
    struct Case {
        int width, height;
        glm::vec2 move;
        glm::vec3 sent;
    };
    const Case cases[] = {
        {1500, 2668, {100, 0}, {50, 0, 0}},
        {1500, 2668, {0, 100}, {0, 50, 0}},
        {750, 1334, {-30, 40}, {-30, 40, 0}},
        // A wider phone: each axis keeps its own ratio.
        {1080, 2340, {108, -234}, {75, -133.4f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        th::Screen::SetSize(c.width, c.height);
        input.Press({200, 300});
        EXPECT_EQ(Frame(), glm::vec3(0.0f));  // the frame of the press
        input.MoveTo(glm::vec2(200, 300) + c.move);
        const glm::vec3 sent = Frame();
        EXPECT_NEAR(sent.x, c.sent.x, 1e-3f);
        EXPECT_NEAR(sent.y, c.sent.y, 1e-3f);
        EXPECT_EQ(sent.z, 0.0f);
        input.Release();
        EXPECT_EQ(Frame(), glm::vec3(0.0f));
    }
}

TEST_F(SlideGestureTest, EachFrameSendsTheMoveSinceThePreviousFrameOfTheHoldOnly) {
    std::vector<glm::vec2> pointer = {{100, 100}, {110, 100}, {110, 100}, {130, 90}};
    std::vector<glm::vec3> expected = {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {20, -10, 0}};

    EXPECT_EQ(Frame(), glm::vec3(0.0f));  // not held
    input.Press(pointer[0]);
    for (size_t i = 0; i < pointer.size(); ++i) {
        input.MoveTo(pointer[i]);
        EXPECT_EQ(Frame(), expected[i]) << "frame " << i;
    }
    // Moving in the frame of the release sends zero, and so does moving after it.
    input.MoveTo({300, 300});
    input.Release();
    EXPECT_EQ(Frame(), glm::vec3(0.0f));
    input.MoveTo({400, 400});
    EXPECT_EQ(Frame(), glm::vec3(0.0f));
    // A new press starts from where it went down, not from the end of the last hold.
    input.Press({50, 50});
    EXPECT_EQ(Frame(), glm::vec3(0.0f));
    input.MoveTo({55, 50});
    EXPECT_EQ(Frame(), glm::vec3(5, 0, 0));
}

}  // namespace
}  // namespace game
