/*
 * Checks the clips that controllers refer to by name: the built-in ones are sampled directly, and
 * one registered here is played through an animator. A clip is a length and a function from
 * seconds to a pose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/AnimTestKit.h"
#include "engine/anim/AnimationClipRegistry.h"

namespace th {
namespace {

bool Finite(const AnimPose& p) {
    return std::isfinite(p.torsoPitch) && std::isfinite(p.leftArm) && std::isfinite(p.rightArm) &&
           std::isfinite(p.leftLeg) && std::isfinite(p.rightLeg) && std::isfinite(p.bodyHeight);
}

TEST(AnimationClipTest, BuiltInClipsGiveFinitePosesAndLoopsCloseUp) {
    for (const char* name : {"idle", "run", "crouch", "hop", "punch", "kick", "cheer", "fall"}) {
        SCOPED_TRACE(name);
        auto clip = AnimationClipRegistry::Find(name);
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->Length(), 0.0);
        // Runs from 5% of the length before the start to 5% past the end, so times outside the
        // clip must give finite poses too.
        for (int i = -1; i <= 21; ++i) {
            EXPECT_TRUE(Finite(clip->Sample(clip->Length() * i / 20.0))) << "sample " << i;
        }
    }
    for (const char* name : {"idle", "run", "cheer"}) {
        SCOPED_TRACE(name);
        auto clip = AnimationClipRegistry::Find(name);
        const AnimPose a = clip->Sample(0.0);
        const AnimPose b = clip->Sample(clip->Length());
        EXPECT_NEAR(a.leftArm, b.leftArm, 1e-3);
        EXPECT_NEAR(a.leftLeg, b.leftLeg, 1e-3);
        EXPECT_NEAR(a.bodyHeight, b.bodyHeight, 1e-5);
    }
}

TEST(AnimationClipTest, GameClipsJoinTheRegistryAndControllersUseThem) {
    AnimationClipRegistry::Register(std::make_shared<const AnimationClip>("wave", 0.4, [](double t) {
        return AnimPose{0.0f, 0.0f, static_cast<float>(t * 100.0)};
    }));
    // The state gives no length of its own, so the 0.4 s checked below comes from the clip.
    test::AnimatorRig rig(R"({"layers": [{"name": "Base", "defaultState": "Wave", "states": [
        {"name": "Wave", "clip": "wave"}]}]})");
    EXPECT_DOUBLE_EQ(rig.animator->GetCurrentStateInfo().length, 0.4);
    // 12 frames of 1/60 s make 0.2 s, and 0.2 * 100 puts the right arm at 20.
    rig.scene.RunFrames(12);
    EXPECT_NEAR(rig.animator->CurrentPose().rightArm, 20.0f, 1e-3);
}

}  // namespace
}  // namespace th
