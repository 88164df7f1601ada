/*
 * Checks dragging a ball with the pointer, from the press through the held frames to the release,
 * by running a scene on scripted input. Each ball's listener appends its event codes to a list
 * under the ball's name: 0 for the pick-up, 1 for a drag step and -1 for the end. The tests
 * compare those lists with the static `isDrag` and `pickUpObj`, which the balls share. Input is
 * scripted first and takes effect when the scene runs its next frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "game/services/DragObject.h"

namespace game {
namespace {

using Events = std::vector<int32_t>;

/// A main camera at the origin looking along +Z over balls of radius 0.5 m that can be dragged.
class DragObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The drag state is static and outlives the scene, so it is cleared both before and after
        // a test; a drag left over would keep the next press from starting one.
        ResetDrag();
        scene.MakeActive();
        scene.GetInput().SetSource(&input);
        th::Node* cameraNode = scene.CreateNode("Camera");
        cameraNode->SetTag("MainCamera");
        camera = cameraNode->AddComponent<th::Camera>();
    }
    void TearDown() override { ResetDrag(); }
    static void ResetDrag() {
        DragObject::isDrag = false;
        DragObject::pickUpObj.Reset();
    }

    th::Node* AddBall(const std::string& name, glm::vec3 position) {
        th::Node* n = scene.CreateNode(name);
        n->GetTransform().SetPosition(position);
        n->AddComponent<th::SphereCollider>();
        auto* drag = n->AddComponent<DragObject>();
        // The name is captured by value because the listener runs long after this call has
        // returned.
        drag->dragObjectEvent.AddListener([this, name](int32_t e) { events[name].push_back(e); });
        return n;
    }
    glm::vec3 ScreenOf(const th::Node* n) const {
        return camera->WorldToScreenPoint(n->GetTransform().Position());
    }
    glm::vec2 PixelOf(const th::Node* n) const { return glm::vec2(ScreenOf(n)); }

    th::Scene scene;
    th::ScriptedInput input;
    th::Camera* camera = nullptr;
    std::map<std::string, Events> events;
};

TEST_F(DragObjectTest, TheObjectFollowsThePointerAtItsOffsetAndDepthUntilReleased) {
    th::Node* ball = AddBall("Ball", {0, 0, 10});
    scene.RunFrames(1);
    const glm::vec2 grip = PixelOf(ball) + glm::vec2(8, -5);  // off centre, still on the ball

    input.Press(grip);
    scene.RunFrames(1);
    EXPECT_EQ(events["Ball"], (Events{0}));
    EXPECT_TRUE(DragObject::isDrag);
    EXPECT_EQ(DragObject::pickUpObj, ball);

    for (glm::vec2 to : {grip + glm::vec2(100, 50), grip + glm::vec2(-40, 200)}) {
        input.MoveTo(to);
        scene.RunFrames(1);
        const glm::vec3 screen = ScreenOf(ball);
        // The grip was (8, -5) away from the ball's centre, so the centre stays at the pointer
        // minus that offset: x - 8 and y + 5.
        EXPECT_NEAR(screen.x, to.x - 8, 1e-2f);
        EXPECT_NEAR(screen.y, to.y + 5, 1e-2f);
        EXPECT_NEAR(screen.z, 10.0f, 1e-4f);
    }
    scene.RunFrames(1);  // held without moving: still a drag step
    EXPECT_EQ(events["Ball"], (Events{0, 1, 1, 1}));

    input.Release();
    scene.RunFrames(1);
    EXPECT_EQ(events["Ball"], (Events{0, 1, 1, 1, -1}));
    EXPECT_FALSE(DragObject::isDrag);
    EXPECT_FALSE(DragObject::pickUpObj);

    // From here on the pointer must not move the ball, and the list stays at five entries: one 0,
    // three 1s and one -1.
    const glm::vec3 dropped = ball->GetTransform().Position();
    input.MoveTo({10, 10});
    scene.RunFrames(2);
    EXPECT_EQ(ball->GetTransform().Position(), dropped);
    EXPECT_EQ(events["Ball"].size(), 5u);
}

TEST_F(DragObjectTest, APressOnAnotherObjectDuringADragStartsNoSecondDrag) {
    // The near ball is created first, so it hears the release first.
    th::Node* near = AddBall("Near", {2, 0, 5});
    th::Node* far = AddBall("Far", {0, 0, 10});
    scene.RunFrames(1);
    const glm::vec3 nearPlace = near->GetTransform().Position();

    input.Press(PixelOf(far));
    scene.RunFrames(1);
    // Carry the far ball behind the near one and press there again (a second touch).
    input.MoveTo(PixelOf(near));
    scene.RunFrames(1);
    // No release comes before this press. The far ball keeps its depth of 10, so the near one at
    // depth 5 lies in front of it at this pixel.
    input.Press(PixelOf(near));
    scene.RunFrames(1);
    input.MoveTo({100, 100});
    scene.RunFrames(1);

    EXPECT_TRUE(events["Near"].empty());
    EXPECT_EQ(DragObject::pickUpObj, far);
    EXPECT_EQ(near->GetTransform().Position(), nearPlace);
    // The far ball was gripped at its centre, so its offset is zero and it sits exactly at the
    // pointer.
    EXPECT_NEAR(PixelOf(far).x, 100.0f, 1e-2f);

    // The release ends the far ball's drag, and only once, although both balls were pressed.
    input.Release();
    scene.RunFrames(1);
    EXPECT_EQ(events["Far"].back(), -1);
    EXPECT_EQ(std::count(events["Far"].begin(), events["Far"].end(), -1), 1);
    EXPECT_TRUE(events["Near"].empty());
    EXPECT_FALSE(DragObject::isDrag);

    input.Press(PixelOf(near));
    scene.RunFrames(1);
    EXPECT_EQ(events["Near"], (Events{0}));
    EXPECT_EQ(DragObject::pickUpObj, near);
}

TEST_F(DragObjectTest, ADraggedObjectThatIsDestroyedEndsItsDrag) {
    th::Node* doomed = AddBall("Doomed", {0, 0, 10});
    th::Node* other = AddBall("Other", {2, 0, 10});
    scene.RunFrames(1);
    input.Press(PixelOf(doomed));
    scene.RunFrames(1);
    scene.Destroy(doomed);
    scene.RunFrames(1);
    // The end must be reported even though the ball is going away; a drag flag left set would
    // block the next pick-up.
    EXPECT_EQ(events["Doomed"].back(), -1);
    EXPECT_FALSE(DragObject::isDrag);

    // The release and the new press fall within one frame. The other ball must report just its
    // pick-up, not the end of a drag it never had.
    input.Release();
    input.Press(PixelOf(other));
    scene.RunFrames(1);
    EXPECT_EQ(events["Other"], (Events{0}));
    EXPECT_EQ(DragObject::pickUpObj, other);
}

}  // namespace
}  // namespace game
