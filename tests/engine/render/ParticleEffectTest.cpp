/*
 * Steps a Scene frame by frame and checks when a ParticleEffect plays, ends, restarts or holds.
 * The fixture builds the effect on a node that is switched off, so a test sets its fields first
 * and then starts it by switching the node on. From there RunFrames moves the effect's time by
 * 1/60 s a frame at time scale 1, and the tests read IsPlaying(), Time() and the node's own active
 * flag.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/ParticleEffect.h"

namespace th {
namespace {

class ParticleEffectTest : public ::testing::Test {
protected:
    // The node goes off before the component is added, or the effect could start on being enabled
    // before its duration and stop action are set.
    ParticleEffect* MakeEffect(float duration, ParticleStopAction stopAction, Node* parent = nullptr) {
        Node* n = scene.CreateNode("Effect", parent);
        n->SetActive(false);
        auto* fx = n->AddComponent<ParticleEffect>();
        fx->duration = duration;
        fx->stopAction = stopAction;
        return fx;
    }
    Scene scene;
};

TEST_F(ParticleEffectTest, PlaysForItsDurationThenSwitchesItsNodeOff) {
    ParticleEffect* fx = MakeEffect(0.5f, ParticleStopAction::Disable);
    fx->GetNode().SetActive(true);
    EXPECT_TRUE(fx->IsPlaying());
    // 29 frames are 0.483 s, one short of the 0.5 s duration; the 30th frame ends the effect.
    scene.RunFrames(29);
    EXPECT_TRUE(fx->IsPlaying());
    EXPECT_NEAR(fx->Time(), 29.0 / 60.0, 1e-9);
    EXPECT_TRUE(fx->GetNode().ActiveSelf());
    scene.RunFrames(1);
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_FALSE(fx->GetNode().ActiveSelf());
}

TEST_F(ParticleEffectTest, WithoutAStopActionItStaysOnStopped) {
    ParticleEffect* fx = MakeEffect(0.5f, ParticleStopAction::None);
    fx->GetNode().SetActive(true);
    scene.RunFrames(40);
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_TRUE(fx->GetNode().ActiveSelf());
    // The 40 frames last 0.667 s, yet the time rests at the duration and does not run past it.
    EXPECT_DOUBLE_EQ(fx->Time(), 0.5);
}

TEST_F(ParticleEffectTest, ReEnablingRestartsItWhenPlayOnEnable) {
    ParticleEffect* fx = MakeEffect(1.0f, ParticleStopAction::Disable);
    fx->GetNode().SetActive(true);
    scene.RunFrames(60);
    ASSERT_FALSE(fx->GetNode().ActiveSelf());
    fx->GetNode().SetActive(true);  // taken from the pool again
    EXPECT_TRUE(fx->IsPlaying());
    EXPECT_EQ(fx->Time(), 0.0);
    scene.RunFrames(30);
    EXPECT_NEAR(fx->Time(), 0.5, 1e-9);

    // The flag counts at the moment of enabling, so the node must go off and on again to show its
    // effect.
    fx->playOnEnable = false;
    fx->GetNode().SetActive(false);
    fx->GetNode().SetActive(true);
    EXPECT_FALSE(fx->IsPlaying());
    fx->Play();
    EXPECT_TRUE(fx->IsPlaying());
    EXPECT_EQ(fx->Time(), 0.0);
}

TEST_F(ParticleEffectTest, TimeScaleZeroHoldsIt) {
    ParticleEffect* fx = MakeEffect(1.0f, ParticleStopAction::Disable);
    fx->GetNode().SetActive(true);
    scene.RunFrames(30);
    scene.GetTime().SetTimeScale(0.0);
    scene.RunFrames(120);
    EXPECT_TRUE(fx->IsPlaying());
    EXPECT_NEAR(fx->Time(), 0.5, 1e-9);
    scene.GetTime().SetTimeScale(1.0);
    scene.RunFrames(30);
    EXPECT_FALSE(fx->GetNode().ActiveSelf());
}

TEST_F(ParticleEffectTest, LoopsWrapAndStopEndsWithoutTheStopAction) {
    ParticleEffect* fx = MakeEffect(0.5f, ParticleStopAction::Disable);
    fx->loop = true;
    fx->GetNode().SetActive(true);
    // 75 frames are 1.25 s: two whole loops of 0.5 s, then 0.25 s of the third.
    scene.RunFrames(75);
    EXPECT_TRUE(fx->IsPlaying());
    EXPECT_NEAR(fx->Time(), 0.25, 1e-6);
    fx->Stop();
    scene.RunFrames(60);
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_TRUE(fx->GetNode().ActiveSelf());
}

TEST_F(ParticleEffectTest, PlayingAParentDoesNotPlayItsChildren) {
    ParticleEffect* parent = MakeEffect(1.0f, ParticleStopAction::None);
    ParticleEffect* child = MakeEffect(1.0f, ParticleStopAction::None, &parent->GetNode());
    child->GetNode().SetActive(true);
    // The child must lose this flag while the parent is still off; switching the parent on enables
    // the child too, which would start it.
    child->playOnEnable = false;
    parent->playOnEnable = false;
    parent->GetNode().SetActive(true);
    parent->Play();
    EXPECT_TRUE(parent->IsPlaying());
    EXPECT_FALSE(child->IsPlaying());
    const unsigned clears = parent->ClearCount();
    parent->Clear();
    EXPECT_EQ(parent->ClearCount(), clears + 1);
    EXPECT_TRUE(parent->IsPlaying());
}

}  // namespace
}  // namespace th
