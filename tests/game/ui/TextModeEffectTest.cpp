/*
 * Runs TextModeEffect on a gate's text frame by frame: the shake started and paused by Shoke, the
 * development key that starts it, and the fade and rise that follow the gate's useDo. The fixture
 * gives the text both a MeshRenderer and a Text on a child, since the two must fade together. A
 * separate test at the end checks that EffectSet restarts a particle effect when its node is
 * switched on again.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "game/encounters/MultipleArea.h"
#include "game/services/DevKeysOn.h"
#include "game/ui/EffectSet.h"
#include "game/ui/TextModeEffect.h"

namespace game {
namespace {

class TextModeEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.MakeActive();
        scene.GetInput().SetSource(&input);
        th::Node* gateNode = scene.CreateNode("Gate");
        // The effect looks for its gate and for things to fade, and reports what it lacks, so the
        // gate is switched on only once the tree below it is complete.
        gateNode->SetActive(false);
        gate = gateNode->AddComponent<MultipleArea>();
        textNode = scene.CreateNode("Text", gateNode);
        textNode->GetTransform().SetLocalPosition(kRest);
        renderer = textNode->AddComponent<th::MeshRenderer>();
        // Three different colour channels, so the fade test can see that alpha alone changes.
        renderer->material.color = th::Color{0.9f, 0.8f, 0.1f, 1.0f};
        th::Node* signNode = scene.CreateNode("Sign", textNode);
        sign = signNode->AddComponent<th::Text>();
        sign->color = th::Color{1.0f, 1.0f, 1.0f, 1.0f};
        effect = textNode->AddComponent<TextModeEffect>();
        gateNode->SetActive(true);
    }

    glm::vec3 At() const { return textNode->GetTransform().LocalPosition(); }

    const glm::vec3 kRest{0.0f, 0.3f, 0.0f};
    // Declared before the scene, so it is destroyed after it: the scene holds a pointer to this
    // input.
    th::ScriptedInput input;
    th::Scene scene;
    MultipleArea* gate = nullptr;
    th::Node* textNode = nullptr;
    th::MeshRenderer* renderer = nullptr;
    th::Text* sign = nullptr;
    TextModeEffect* effect = nullptr;
};

TEST_F(TextModeEffectTest, TheShakeRunsOnlyWhileSelectedAndResumesWherePaused) {
    scene.RunFrames(40);
    EXPECT_EQ(At(), kRest) << "a gate never selected stays still";

    effect->Shoke(true);
    // The peak distance over 20 frames shows that the text moved at all and stayed within 0.4 of
    // its rest. The shake runs along z, so x and y must match exactly.
    float largest = 0.0f;
    for (int i = 0; i < 20; ++i) {
        scene.RunFrames(1);
        EXPECT_EQ(At().x, kRest.x);
        EXPECT_EQ(At().y, kRest.y);
        largest = std::max(largest, std::abs(At().z - kRest.z));
    }
    EXPECT_GT(largest, 0.0f);
    EXPECT_LE(largest, 0.4f + 1e-5f);

    effect->Shoke(false);
    // Pausing leaves the text where the shake had brought it rather than sending it back to rest,
    // so later frames are compared with this position.
    const glm::vec3 paused = At();
    scene.RunFrames(30);
    EXPECT_EQ(At(), paused);
    effect->Shoke(true);
    scene.RunFrames(45);
    EXPECT_TRUE(effect->IsShaking()) << "the shake is endless";
}

TEST_F(TextModeEffectTest, TheDebugKeyStartsTheShakeOnlyInADevelopmentRun) {
    input.TapKey(th::Key::P);
    scene.RunFrames(1);
    EXPECT_FALSE(effect->IsShaking());
    // A named object, so it lives to the end of the test. The same tap made before it existed
    // started nothing.
    const testing::DevKeysOn dev;
    input.TapKey(th::Key::P);
    scene.RunFrames(1);
    EXPECT_TRUE(effect->IsShaking());
}

TEST_F(TextModeEffectTest, UsingTheGateFadesAndRaisesTheTextThenSwitchesItOff) {
    // The shake is running when the gate is used, so the check after useDo shows that hiding also
    // stops it.
    effect->Shoke(true);
    scene.RunFrames(7);
    gate->useDo.Invoke();
    EXPECT_FALSE(effect->IsShaking());
    // The fade takes 48 frames: after 47 the text is still on, and the next one switches it off.
    scene.RunFrames(47);
    EXPECT_TRUE(textNode->ActiveSelf());
    scene.RunFrames(1);
    EXPECT_FALSE(textNode->ActiveSelf());
    // The colour keeps its red, green and blue and ends at alpha 0, while the text has risen from
    // 0.3 to 1.0.
    EXPECT_EQ(renderer->material.color, (th::Color{0.9f, 0.8f, 0.1f, 0.0f}));
    EXPECT_EQ(sign->color, (th::Color{1.0f, 1.0f, 1.0f, 0.0f})) << "the sign's text fades with its board";
    EXPECT_FLOAT_EQ(At().y, 1.0f);
}

TEST_F(TextModeEffectTest, ATextOutsideAGateIsReportedAndStillHides) {
    th::MemoryLogSink log;
    th::Node* loose = scene.CreateNode("Loose");
    auto* orphan = loose->AddComponent<TextModeEffect>();
    EXPECT_TRUE(log.Has("TextModeEffect on 'Loose' has no MeshRenderer or Text to fade"));
    EXPECT_TRUE(log.Has("TextModeEffect on 'Loose' is not a direct child of a MultipleArea"));
    // With nothing to fade and no gate to call it, Hide is called directly and must still end with
    // the node switched off.
    orphan->Hide();
    scene.RunFrames(60);
    EXPECT_FALSE(loose->ActiveSelf());
}

TEST(EffectSetTest, SwitchingTheEffectOnRestartsItFromTheBeginning) {
    th::Scene scene;
    th::Node* node = scene.CreateNode("Burst");
    node->SetActive(false);
    auto* particles = node->AddComponent<th::ParticleEffect>();
    particles->loop = true;
    // With the effect's own start turned off, the playing seen below has to come from EffectSet.
    particles->playOnEnable = false;
    particles->duration = 2.0f;
    node->AddComponent<EffectSet>();
    node->SetActive(true);
    EXPECT_TRUE(particles->IsPlaying());
    scene.RunFrames(30);
    // The effect must be well past its start here, or the zero after switching off and on would
    // prove nothing.
    EXPECT_GT(particles->Time(), 0.4);
    node->SetActive(false);
    node->SetActive(true);
    EXPECT_TRUE(particles->IsPlaying());
    EXPECT_EQ(particles->Time(), 0.0);
}

}  // namespace
}  // namespace game
