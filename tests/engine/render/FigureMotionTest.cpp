/*
 * Checks how a figure's pose is derived from where it is drawn from frame to frame. A memo per
 * figure carries stride and speed between calls, so the tests call with rising times and the same
 * memo, as a renderer would. They cover the standing bounce, steps tied to distance, jumps that
 * must not count as walking, and the states where the animator's own pose wins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimTestKit.h"
#include "engine/render/FigureMotion.h"

namespace th {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// Feeds `FigureMotion` one figure's feet frame by frame, as the renderer does, from `from` towards
/// `to` over `seconds`; returns the pose of the last frame, and in `widestStep` the largest leg swing.
AnimPose Move(Renderer::DrawnMotion& memo, const Animator* animator, glm::vec3 from, glm::vec3 to, float& now,
              float seconds, float* widestStep = nullptr) {
    // `now` is advanced in the caller's variable, so a later call with the same memo continues the
    // clock. Counting from 1 makes the first frame already move and the last land exactly on `to`;
    // one second gives 60 frames.
    AnimPose pose;
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 1; i <= frames; ++i) {
        now += kFrame;
        pose = FigureMotion::Pose(animator, from + (to - from) * (static_cast<float>(i) / frames), now, memo);
        if (widestStep) {
            *widestStep = std::max(*widestStep, std::abs(pose.leftLeg));
        }
    }
    return pose;
}

TEST(FigureMotionTest, AStandingFigureBouncesInItsOwnPhase) {
    Renderer::DrawnMotion a, b;
    float now = 0.0f;
    float lowest = 1.0f, highest = -1.0f;
    int apart = 0;
    for (int i = 0; i < 60; ++i) {
        now += kFrame;
        const AnimPose pa = FigureMotion::Pose(nullptr, {0, 0, 0}, now, a);
        const AnimPose pb = FigureMotion::Pose(nullptr, {1.3f, 0, 0.4f}, now, b);
        lowest = std::min(lowest, pa.bodyHeight);
        highest = std::max(highest, pa.bodyHeight);
        // Adds one for each frame in which the two torsos differ by more than 1. Only position and
        // memo differ between the figures.
        apart += std::abs(pa.torsoPitch - pb.torsoPitch) > 1.0f;
        EXPECT_EQ(pa.leftLeg, 0.0f) << "standing: the legs do not step";
    }
    EXPECT_GT(highest - lowest, 0.015f) << "a bounce of 2 cm shows at play zoom";
    EXPECT_GT(apart, 30) << "neighbours are out of step";
}

TEST(FigureMotionTest, StepsFollowTheDistanceDrawnNotTheClock) {
    // The stride runs 2 cycles per metre whatever the time taken: 0.05 m gives 0.1. Vertical
    // travel adds nothing, and the crawl advances the stride while the legs stay almost still.
    const struct {
        const char* name;
        glm::vec3 to;
        float seconds;
        float cycles;  // walk cycles run
        bool walks;
    } table[] = {
        {"a metre in a second", {1, 0, 0}, 1.0f, 2.0f, true},
        {"a metre in two seconds: as many steps, slower", {0, 0, 1}, 2.0f, 2.0f, true},
        {"carried down by a sinking platform", {0, -1, 0}, 1.0f, 0.0f, false},
        {"a crawl of 5 cm a second", {0.05f, 0, 0}, 1.0f, 0.1f, false},
    };
    for (const auto& row : table) {
        Renderer::DrawnMotion memo;
        float now = 0.0f;
        // Records the starting place, so that the first frame of Move is measured from there.
        FigureMotion::Pose(nullptr, {0, 0, 0}, now, memo);
        // The stride is compared as a difference, so the test does not depend on where a new memo
        // starts.
        const float before = memo.stride;
        float widestStep = 0.0f;
        Move(memo, nullptr, {0, 0, 0}, row.to, now, row.seconds, &widestStep);
        EXPECT_NEAR(memo.stride - before, row.cycles, 0.02f) << row.name;
        EXPECT_EQ(memo.speed > 0.3f, row.walks) << row.name;
        if (row.walks) {
            EXPECT_GT(widestStep, 25.0f) << row.name << ": the legs swing";
        } else {
            EXPECT_LT(widestStep, 5.0f) << row.name << ": no steps";
        }
    }
}

TEST(FigureMotionTest, ATeleportOrASecondDrawAtOneInstantTakesNoStep) {
    Renderer::DrawnMotion memo;
    float now = 0.0f;
    Move(memo, nullptr, {0, 0, 0}, {1, 0, 0}, now, 1.0f);
    const Renderer::DrawnMotion walked = memo;
    // The clock has not moved since the last draw, so this change of place must not count as
    // distance walked.
    FigureMotion::Pose(nullptr, {5, 0, 0}, now, memo);
    EXPECT_EQ(memo.stride, walked.stride) << "drawn again at the same instant";
    now += kFrame;
    FigureMotion::Pose(nullptr, {9, 0, 0}, now, memo);
    EXPECT_EQ(memo.stride, walked.stride) << "8 m in a frame is a teleport, not a walk";
    EXPECT_EQ(memo.speed, 0.0f);
}

TEST(FigureMotionTest, OnlyStandingAndWalkingStatesArePosedByMotion) {
    // The flag takes the base layer from Idle to AttackHand, giving one state that motion may pose
    // and one that it may not.
    test::AnimatorRig rig(R"({
      "parameters": [{"name": "IsAttackHand", "type": "bool"}],
      "layers": [{"name": "Base", "defaultState": "Idle", "states": [
        {"name": "Idle", "clip": "idle", "loop": true,
         "transitions": [{"to": "AttackHand", "conditions": [{"param": "IsAttackHand"}]}]},
        {"name": "AttackHand", "clip": "punch", "loop": true}]}]})");
    Renderer::DrawnMotion memo;
    float now = 0.0f;
    const AnimPose walking = Move(memo, rig.animator, {0, 0, 0}, {1, 0, 0}, now, 0.5f);
    EXPECT_GT(std::abs(walking.leftLeg) + std::abs(walking.rightArm), 10.0f) << "pushed along, it walks";
    rig.animator->SetBool("IsAttackHand", true);
    // The transition needs scene frames to happen; the assertion on the state stops the test if it
    // has not.
    rig.scene.RunFrame(kFrame);
    rig.scene.RunFrame(kFrame);
    ASSERT_EQ(rig.State(), "AttackHand");
    const AnimPose fighting = Move(memo, rig.animator, {1, 0, 0}, {2, 0, 0}, now, 0.5f);
    // Move does not run the scene, so the animator still holds the pose it had during the last
    // draw. Exact equality shows it was taken over without blending in a walk, despite the same
    // push of 1 m in half a second.
    const AnimPose animator = rig.animator->CurrentPose();
    EXPECT_EQ(fighting.rightArm, animator.rightArm) << "a punch is the animator's";
    EXPECT_EQ(fighting.leftLeg, animator.leftLeg);
}

}  // namespace
}  // namespace th
