/*
 * Checks that scripted pointer and key events show up in the scene's Input when the next frame
 * runs. Each block queues events, runs one frame and reads the result, so state such as a held
 * pointer carries over from block to block.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/input/ScriptedInput.h"

namespace th {
namespace {

TEST(ScriptedInputTest, EventsReachComponentsInTheNextFrameOnly) {
    Scene scene;
    ScriptedInput script;
    scene.GetInput().SetSource(&script);
    Input& in = scene.GetInput();

    script.Press({100, 200});
    scene.RunFrames(1);
    EXPECT_TRUE(in.GetPointerDown());
    EXPECT_TRUE(in.GetPointer());
    EXPECT_EQ(in.PointerPosition(), glm::vec2(100, 200));

    script.MoveTo({100, 90});
    scene.RunFrames(1);
    EXPECT_FALSE(in.GetPointerDown()) << "down only in the frame it happened";
    EXPECT_TRUE(in.GetPointer());
    EXPECT_EQ(in.PointerPosition(), glm::vec2(100, 90));

    script.Release();
    script.TapKey(Key::Space);
    scene.RunFrames(1);
    EXPECT_TRUE(in.GetPointerUp());
    EXPECT_FALSE(in.GetPointer());
    EXPECT_TRUE(in.GetKeyDown(Key::Space));

    // A tap within one frame is both down and up.
    script.Press({5, 5});
    script.Release();
    scene.RunFrames(1);
    EXPECT_TRUE(in.GetPointerDown());
    EXPECT_TRUE(in.GetPointerUp());
    // Space was tapped for the previous frame, so its down flag must be gone by now.
    EXPECT_FALSE(in.GetKeyDown(Key::Space));
}

}  // namespace
}  // namespace th
