#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/control/GuideFixture.h"

namespace game::testing {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kSwing = 44.43f;
constexpr int kDemoFrames = 156;  // 2.6 s

/// The pivot's angle `t` seconds into a demonstration that ends at -`nextAngle`.
float PivotAt(double t, float nextAngle) {
    const auto share = [t](double from) {
        return static_cast<float>(std::clamp((t - from) / 0.5, 0.0, 1.0));
    };
    if (t <= 1.3) {
        return kSwing * share(0.8);
    }
    if (t <= 1.8) {
        return kSwing - 2.0f * kSwing * share(1.3);
    }
    return -kSwing + (-nextAngle + kSwing) * share(1.8);
}

/// The hand's height `t` seconds in: the pull eases out over 0.5 s to `down`.
float HandAt(double t, float down) {
    const float x = static_cast<float>(std::min(t / 0.5, 1.0));
    return down * (1.0f - (1.0f - x) * (1.0f - x));
}

class GuideTest : public GuideFixture {};

TEST_F(GuideTest, DemonstratesAfterOneIdleSecondAlongTheTimelineAndRepeatsThreeSecondsLater) {
    MakeStage();
    Guide* guide = MakeGuide({{center, 90.0f}});
    EXPECT_FALSE(guideUi->GetNode().ActiveSelf()) << "the UI manager keeps the hand off until a guide starts";
    const int idle = FramesUntilHand(120);
    // 1 s of 1/60 s frames, give or take the rounding of the countdown.
    EXPECT_GE(idle, 60);
    EXPECT_LE(idle, 61);
    EXPECT_TRUE(guide->isPlaying);

    // Frame n of the demonstration: the timeline stands at (n + 1)/60 s; the aim of that frame was sent
    // before the tween step, with the pivot as it stood at n/60 s.
    for (int n = 1; n < kDemoFrames - 1; ++n) {
        scene.RunFrames(1);
        const double t = (n + 1) * kFrame;
        const double sent = n * kFrame;
        SCOPED_TRACE("frame " + std::to_string(n));
        ASSERT_TRUE(HandShown());
        EXPECT_NEAR(CenterAngle(), PivotAt(t, 90.0f), 0.01f);
        EXPECT_NEAR(guideUi->hand->GetTransform().LocalPosition().y, HandAt(t, kDownY), 0.01f);
        EXPECT_NEAR(guideUi->dis, 0.3f * std::fabs(HandAt(sent, kDownY)), 0.01f);
        EXPECT_TRUE(ArrowShown());
        EXPECT_NEAR(AimAngle(), -PivotAt(sent, 90.0f), 0.01f) << "the aim is opposite to the hand's pull";
        if (std::fabs(t - 0.5) > kFrame) {
            EXPECT_EQ(Line(guideUi->imgDownLine), t < 0.5);
            EXPECT_EQ(Line(guideUi->imgSliderLine), t > 0.5);
        }
        if (sent < 0.8) {
            EXPECT_TRUE(front->isSelect) << "pulling straight down aims straight ahead";
        }
        if (sent > 2.3) {
            EXPECT_TRUE(right->isSelect) << "settled on the entry's angle";
            EXPECT_FALSE(front->isSelect);
        }
    }
    const int toEnd = FramesUntilHidden(3);
    EXPECT_LE(toEnd, 2) << "gone 2.6 s after it was shown";
    EXPECT_FALSE(Line(guideUi->imgSliderLine));
    EXPECT_FALSE(Line(guideUi->imgDownLine));
    EXPECT_FALSE(ArrowShown());
    EXPECT_FALSE(right->isSelect || front->isSelect || left->isSelect) << "the highlight is cleared";
    EXPECT_FALSE(guide->isPlaying);

    const int again = FramesUntilHand(240);
    EXPECT_GE(again, 179);
    EXPECT_LE(again, 181);
}

TEST_F(GuideTest, TouchHidesTheHandAndTheNextDemonstrationWaitsForThreeIdleSeconds) {
    MakeStage();
    Guide* guide = MakeGuide({{center, 90.0f}});
    ASSERT_LE(FramesUntilHand(120), 61);
    scene.RunFrames(60);
    input.Press(kPress);
    scene.RunFrames(2);
    EXPECT_FALSE(guideUi->GetNode().ActiveSelf()) << "the hand vanishes at once";
    EXPECT_TRUE(player->GetInputDown());

    // The timeline runs on unseen and ends while the finger is still down: the aim is left alone.
    RunSeconds(2.0);
    EXPECT_FALSE(guide->isPlaying);
    EXPECT_TRUE(ArrowShown()) << "the completion leaves the aim alone while the finger is down";
    RunSeconds(4.0);
    EXPECT_FALSE(guideUi->GetNode().ActiveSelf()) << "no demonstration while the finger is down";

    input.Release();
    scene.RunFrames(1);
    EXPECT_FALSE(ArrowShown());
    EXPECT_EQ(player->GetCurPlatform(), center) << "a press without a drag jumps nowhere";
    const int again = FramesUntilHand(240);
    EXPECT_GE(again, 178);
    EXPECT_LE(again, 180);
    EXPECT_TRUE(guideUi->GetNode().ActiveSelf());
}

TEST_F(GuideTest, EachListedPlatformHasItsAngleAndAnUnlistedOneEndsTheGuide) {
    MakeStage();
    // Right leads on to Far, straight ahead of it; Far is not on the path.
    Platform* far = MakePlatform("Far", right->GetTransform().Position() + glm::vec3(0, 0, 10), 10);
    right->_platforms = {far};
    Guide* guide = MakeGuide({{center, 90.0f}, {right, 0.0f}});

    const auto jump = [this](glm::vec2 drag, BasePlatform* to) {
        input.Press(kPress);
        scene.RunFrames(1);
        input.MoveTo(kPress + drag);
        scene.RunFrames(1);
        input.Release();
        RunSeconds(1.5);
        ASSERT_EQ(player->GetCurPlatform(), to);
        ASSERT_TRUE(player->isCanOperated);
    };
    // A drag to the left aims right, at +90.
    jump({-100.0f, 0.0f}, right);
    ASSERT_LE(FramesUntilHand(120), 61);
    scene.RunFrames(kDemoFrames - 6);
    EXPECT_NEAR(AimAngle(), 0.0f, 0.01f) << "the demonstration on Right ends at Right's entry";
    EXPECT_TRUE(far->isSelect);
    EXPECT_LE(FramesUntilHidden(6), 6);
    EXPECT_FALSE(far->isSelect);

    // A drag downward aims straight ahead, at Far.
    jump({0.0f, -100.0f}, far);
    EXPECT_EQ(FramesUntilHand(600), 601) << "no demonstration on a platform without an entry";
    EXPECT_FALSE(ArrowShown());
    EXPECT_TRUE(guide->isPlaying) << "the guide has ended, not gone back to waiting";
}

TEST_F(GuideTest, TimeScaleZeroHoldsTheCountdownAndTheHand) {
    MakeStage();
    MakeGuide({{center, 90.0f}});
    scene.RunFrames(30);
    scene.GetTime().SetTimeScale(0.0);
    scene.RunFrames(300);
    EXPECT_FALSE(guideUi->hand->GetNode().ActiveSelf()) << "the countdown stands still";
    scene.GetTime().SetTimeScale(1.0);
    const int rest = FramesUntilHand(60);
    EXPECT_GE(rest, 30);
    EXPECT_LE(rest, 31);

    scene.RunFrames(62);  // mid-swing
    const float angle = CenterAngle();
    const float height = guideUi->hand->GetTransform().LocalPosition().y;
    scene.GetTime().SetTimeScale(0.0);
    scene.RunFrames(300);
    EXPECT_TRUE(HandShown());
    EXPECT_EQ(CenterAngle(), angle);
    EXPECT_EQ(guideUi->hand->GetTransform().LocalPosition().y, height);
    EXPECT_NEAR(AimAngle(), -PivotAt(63 * kFrame, 90.0f), 0.01f) << "the aim holds with the hand";
    scene.GetTime().SetTimeScale(1.0);
    const int left = FramesUntilHidden(kDemoFrames);
    EXPECT_GE(left, kDemoFrames - 63 - 1);
    EXPECT_LE(left, kDemoFrames - 63 + 1);
}

TEST_F(GuideTest, ClearedLevelIsNeverTouchedAndTheNextLevelsGuideOwnsTheHand) {
    MakeStage();
    Guide* guide = MakeGuide({{center, 90.0f}});
    ASSERT_LE(FramesUntilHand(120), 61);
    scene.RunFrames(30);
    // The level goes away mid-demonstration, and the next level's guide takes the hand over.
    for (th::Node* node : {&guide->GetNode(), &player->GetNode(), &center->GetNode(), &right->GetNode(),
                           &left->GetNode(), &front->GetNode()}) {
        scene.Destroy(node);
    }
    scene.RunFrames(1);
    MakeStage(glm::vec3(100.0f, 2.0f, 0.0f));
    MakeGuide({{center, -90.0f}});
    ASSERT_LE(FramesUntilHand(120), 61);
    // The cleared level's timeline would have ended about now and hidden the hand.
    scene.RunFrames(90);
    EXPECT_TRUE(HandShown()) << "the new demonstration is not cut short by the old one";
    EXPECT_TRUE(ArrowShown());
    const int rest = FramesUntilHidden(kDemoFrames);
    EXPECT_GE(rest, kDemoFrames - 92);
    EXPECT_LE(rest, kDemoFrames - 90);
}

TEST_F(GuideTest, NothingToShowNeverPlays) {
    struct Case {
        const char* name;
        bool list;
        bool hand;
        const char* log;
    };
    // Without a hand first: the UI manager has kept the hand's object off since its creation.
    for (const Case c :
         {Case{"no hand on the UI manager", true, false, "Guide 'Guide': no GuideUI to show the hand"},
          Case{"empty list", false, true, nullptr}}) {
        SCOPED_TRACE(c.name);
        MakeStage(glm::vec3(200.0f * static_cast<float>(c.hand), 2.0f, 0.0f));
        ui->guideUi = c.hand ? guideUi : nullptr;
        Guide* guide =
            MakeGuide(c.list ? std::vector<PlatformAngle>{{center, 90.0f}} : std::vector<PlatformAngle>{});
        EXPECT_EQ(FramesUntilHand(300), 301);
        EXPECT_FALSE(ArrowShown());
        EXPECT_EQ(guideUi->GetNode().ActiveSelf(), c.hand)
            << "a guide with a hand switches it on, shown or not";
        if (c.log) {
            EXPECT_TRUE(sink.Has(c.log));
        }
        for (th::Node* node : {&guide->GetNode(), &player->GetNode()}) {
            scene.Destroy(node);
        }
        scene.RunFrames(1);
    }
}

}  // namespace
}  // namespace game::testing
