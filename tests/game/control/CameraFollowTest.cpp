/*
 * Checks how a screen's shape is sorted into device classes, and how the game camera trails its
 * target. Init copies a starting pose to the camera and stores its offset from the target; each
 * frame then moves the camera towards target plus offset. The tests move the target, run frames
 * with a known time step and compare positions worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/MathUtil.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/control/CameraFollow.h"
#include "game/control/DeviceInfo.h"

namespace game {
namespace {

using Device = DeviceInfo::DeviceType;

TEST(DeviceInfoTest, ScreensFallIntoTheirClassesAndTheCameraWidensOnlyOnTallPhones) {
    struct Case {
        int width;
        int height;
        Device device;
        float fieldOfView;
    };
    // Only the iPhoneX row widens the view to 75; the even taller 1080 x 2400 keeps 60. The
    // classes don't cover every ratio: 2100 / 1000 = 2.1 lies between the AndroidNarrow and
    // iPhoneX rows and still counts as Normal, as does a landscape screen.
    const Case cases[] = {
        {1080, 1920, Device::Normal, 60.0f},        {1536, 2048, Device::iPad, 60.0f},
        {1080, 2160, Device::AndroidNarrow, 60.0f}, {1125, 2436, Device::iPhoneX, 75.0f},
        {1080, 2400, Device::SuperNarrow, 60.0f},   {1920, 1080, Device::Normal, 60.0f},
        {1000, 1800, Device::Normal, 60.0f},        {1000, 1400, Device::Normal, 60.0f},
        {1000, 2100, Device::Normal, 60.0f},        {1000, 2200, Device::Normal, 60.0f},
        {1000, 1500, Device::Normal, 60.0f},        {1000, 1300, Device::Normal, 60.0f},
    };
    th::Scene scene;
    th::Node* cameraNode = scene.CreateNode("Camera");
    auto* camera = cameraNode->AddComponent<th::Camera>();
    auto* follow = cameraNode->AddComponent<CameraFollow>();
    th::Node* target = scene.CreateNode("Target");
    th::Node* pose = scene.CreateNode("Pose");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        th::Screen::SetSize(c.width, c.height);
        EXPECT_EQ(DeviceInfo::CurrentDevice(), c.device);
        // An unlikely value, so that Init has to write the 60 as well as the 75.
        camera->fieldOfView = 1.0f;
        follow->Init(target, pose);
        EXPECT_EQ(camera->fieldOfView, c.fieldOfView);
    }
    // The screen size outlives the test, so it is put back for those that follow.
    th::Screen::SetSize(th::Screen::kReferenceWidth, th::Screen::kReferenceHeight);
}

class CameraFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        cameraNode = scene.CreateNode("Camera");
        cameraNode->AddComponent<th::Camera>();
        follow = cameraNode->AddComponent<CameraFollow>();
        target = scene.CreateNode("Carrier");
        target->GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
        pose = scene.CreateNode("Pose");
        pose->GetTransform().SetPosition({1.0f, 10.0f, -5.0f});
        pose->GetTransform().SetRotation(th::QuatFromEuler({35.0f, 10.0f, 0.0f}));
    }

    glm::vec3 CameraAt() const { return cameraNode->GetTransform().Position(); }

    th::Scene scene;
    th::Node* cameraNode = nullptr;
    CameraFollow* follow = nullptr;
    th::Node* target = nullptr;
    th::Node* pose = nullptr;
};

TEST_F(CameraFollowTest, InitTakesThePoseAndKeepsTheOffsetToAStillTarget) {
    follow->Init(target, pose);
    EXPECT_EQ(CameraAt(), pose->GetTransform().Position());
    // For unit quaternions a dot product of 1 means the same rotation.
    EXPECT_NEAR(glm::dot(cameraNode->GetTransform().Rotation(), pose->GetTransform().Rotation()), 1.0f,
                1e-6f);
    EXPECT_EQ(follow->Offset(), glm::vec3(0.0f, 8.0f, -8.0f));
    // The target stands still, so pose and goal coincide and 30 frames must not make the camera
    // drift.
    scene.RunFrames(30);
    EXPECT_NEAR(glm::distance(CameraAt(), pose->GetTransform().Position()), 0.0f, 1e-5f);
}

TEST_F(CameraFollowTest, EachFrameClosesAFifthPerSecondShareOfTheGap) {
    follow->Init(target, pose);
    const glm::quat turned = cameraNode->GetTransform().Rotation();
    target->GetTransform().SetPosition({1.0f, 2.0f, 15.0f});
    scene.RunFrames(1);
    // The share is the frame time times 5, here 1/12. The goal in z is 15 - 8 = 7, a gap of 12
    // from -5, so one frame moves the camera by 1 to -4.
    const float k = static_cast<float>(1.0 / 60.0) * 5.0f;
    EXPECT_NEAR(CameraAt().z, -5.0f + 12.0f * k, 1e-4f);
    EXPECT_NEAR(CameraAt().y, 10.0f, 1e-5f);
    // 0.25 s times 5 is 1.25, more than the whole gap. Without a limit at 1 the camera would
    // overshoot to 9.75.
    scene.RunFrame(0.25);
    EXPECT_NEAR(CameraAt().z, 7.0f, 1e-4f) << "a long frame jumps straight to the goal";
    EXPECT_NEAR(glm::dot(cameraNode->GetTransform().Rotation(), turned), 1.0f, 1e-6f) << "never turns";
}

TEST_F(CameraFollowTest, StoppedClearedOrTargetlessCamerasStayPut) {
    struct Case {
        const char* name;
        std::function<void()> cut;
    };
    // The lambdas read target when they are called, so the last one destroys the node made in that
    // pass of the loop.
    const Case cases[] = {
        {"stopped", [this] { follow->StopFollow(); }},
        {"cleared", [this] { follow->Clear(); }},
        {"time stands", [this] { scene.GetTime().SetTimeScale(0.0); }},
        {"target destroyed", [this] { scene.Destroy(target); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases leave their mark, so each pass makes a new target, restores the time scale
        // and calls Init to start following again.
        target = scene.CreateNode("Carrier");
        target->GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
        scene.GetTime().SetTimeScale(1.0);
        follow->Init(target, pose);
        // Turns false once the node is destroyed, whereas the plain pointer would dangle.
        const th::Ref<th::Node> carrier(target);
        c.cut();
        scene.RunFrames(1);
        if (carrier) {
            carrier->GetTransform().SetPosition({9.0f, 9.0f, 9.0f});
        }
        scene.RunFrames(20);
        // Compared exactly: the target's jump to (9, 9, 9) must not move the camera at all.
        EXPECT_EQ(CameraAt(), pose->GetTransform().Position());
    }
    follow->Clear();
    EXPECT_EQ(follow->Target(), nullptr);
    EXPECT_EQ(follow->Offset(), glm::vec3(0.0f));
    EXPECT_FALSE(follow->isOpen);
}

TEST_F(CameraFollowTest, InitWithoutTargetOrPoseIsAnErrorThatChangesNothing) {
    th::MemoryLogSink log;
    follow->Init(nullptr, pose);
    follow->Init(target, nullptr);
    // Both calls log the same message, one for the missing target and one for the missing pose.
    EXPECT_EQ(log.Count("CameraFollow::Init needs a target and a starting pose"), 2);
    EXPECT_FALSE(follow->isOpen);
    // Still at the origin where the node was created, so the refused calls didn't apply the pose.
    EXPECT_EQ(CameraAt(), glm::vec3(0.0f));
}

}  // namespace
}  // namespace game
