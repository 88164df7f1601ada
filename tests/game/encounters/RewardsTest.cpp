/*
 * Checks how coins are paid out by two kinds of reward, a diamond whose models fly to the coin
 * icon and a label that counts up while it is shown. The tests build nodes in a scene, advance it
 * frame by frame and read the total from Data::GetCoin, and some also compare it with the text the
 * UI manager updates. SetUp provides the camera that fixes where the flight ends and the canvas
 * that shows the total. The expected totals count from a balance of 0 at the start of a test.
 */
#include <string>
#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/ui/Text.h"
#include "game/core/Data.h"
#include "game/encounters/CoinCollect.h"
#include "game/encounters/Diamond.h"
#include "game/encounters/EncounterFixture.h"
#include "game/ui/UIManager.h"

namespace game::testing {
namespace {

/// Diamonds and coin labels, with a main camera looking at the origin and a UI manager whose coin
/// count is a text (its icon sits in the middle of the screen).
class RewardsTest : public EncounterFixture {
protected:
    void SetUp() override {
        EncounterFixture::SetUp();
        th::Node* cam = scene->CreateNode("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0, 10, -10});
        cam->GetTransform().SetRotation(th::LookRotation({0, -10, 10}));
        camera = cam->AddComponent<th::Camera>();

        th::Node* ui = scene->CreateNode("Canvas");
        // The canvas stays inactive until diamondsCount is assigned, so the manager first becomes
        // active with its text in place.
        ui->SetActive(false);
        count = scene->CreateNode("DiamondsCount", ui)->AddComponent<th::Text>();
        manager = ui->AddComponent<UIManager>();
        manager->diamondsCount = count;
        ui->SetActive(true);
    }

    /// A diamond at (2, 0, 0) with models at the given local offsets and a looping glow.
    Diamond* MakeDiamond(const std::vector<glm::vec3>& models) {
        std::string children;
        std::string refs;
        for (size_t i = 0; i < models.size(); ++i) {
            const glm::vec3& m = models[i];
            // Each child ends with a comma because the Glow object always follows in the final
            // array. The references need separators between them instead, so with no models both
            // strings stay empty and the JSON is still valid.
            children += R"({"name": "M)" + std::to_string(i) + R"(", "position": [)" + std::to_string(m.x) +
                        ", " + std::to_string(m.y) + ", " + std::to_string(m.z) + "]},";
            refs += std::string(i ? ", " : "") + "\"@M" + std::to_string(i) + "\"";
        }
        const th::TemplateRef t = Template(
            "diamond.json",
            R"({"name": "Diamond", "position": [2, 0, 0],
            "components": [{"type": "Diamond", "source": 3, "diamondModes": [)" +
                refs +
                R"(], "_particleSystem": "@Glow"}],
            "children": [)" +
                children + R"({"name": "Glow", "components": [{"type": "ParticleEffect", "loop": true}]}]})");
        return t.Instantiate(*scene)->GetComponent<Diamond>();
    }

    // Gives the world point under the screen centre at the same camera depth as the given point.
    // For the diamond at (2, 0, 0) this is the origin, since the camera looks at the origin and an
    // offset along x does not change the depth.
    glm::vec3 IconPointAt(const glm::vec3& world) const {
        const float depth = camera->WorldToViewportPoint(world).z;
        return camera->ViewportToWorldPoint({0.5f, 0.5f, depth});
    }

    th::Camera* camera = nullptr;
    th::Text* count = nullptr;
    UIManager* manager = nullptr;
};

TEST_F(RewardsTest, DiamondModelsFlyToTheIconAndEachPaysOnArrival) {
    // Two models share a spot 2 units from the target, and the others start about 2.24 and 2.83
    // units away. The different distances keep the later arrivals in separate frames.
    Diamond* diamond = MakeDiamond({{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    scene->RunFrames(1);
    th::Node* glow = diamond->GetNode().Find("Glow");
    ASSERT_TRUE(glow->ActiveSelf());

    diamond->PickUp();
    EXPECT_FALSE(glow->ActiveSelf());
    EXPECT_TRUE(diamond->IsPick());

    // One target serves for every model: it is taken at the depth of the diamond's own node, not
    // at that of the single models.
    const glm::vec3 target = IconPointAt(diamond->GetTransform().Position());
    std::vector<int32_t> paid;  // the coin total each time it changed, as shown
    int32_t last = Data::GetCoin();
    // A frame leaves 11/12 of the distance, so a model 2 units away needs about 61 frames to come
    // within 0.01. The limit of 600 only stops the loop if the flight never finishes.
    for (int frame = 0; frame < 600 && diamond->IsPick(); ++frame) {
        std::vector<glm::vec3> before;
        for (const auto& m : diamond->diamondModes) {
            before.push_back(m->GetTransform().Position());
        }
        scene->RunFrames(1);
        for (size_t i = 0; i < before.size(); ++i) {
            th::Node* m = diamond->diamondModes[i].Get();
            // A model that arrived is switched off and no longer follows the closing rule, so it
            // is left out here.
            if (m->ActiveSelf()) {
                // Each frame closes 5/60 of the remaining distance.
                const float was = glm::distance(before[i], target);
                EXPECT_NEAR(glm::distance(m->GetTransform().Position(), target), was * (1.0f - 5.0f / 60.0f),
                            1e-3f);
            }
        }
        // The total is sampled once per frame, so two payments of 3 within one frame show up as a
        // single step of 6.
        if (Data::GetCoin() != last) {
            last = Data::GetCoin();
            paid.push_back(last);
            EXPECT_EQ(count->text, std::to_string(last));
        }
    }
    EXPECT_FALSE(diamond->IsPick());
    EXPECT_EQ(diamond->Num(), 4);
    EXPECT_EQ(paid, (std::vector<int32_t>{6, 9, 12})) << "the two models at one spot arrive in one frame";
    for (const auto& m : diamond->diamondModes) {
        EXPECT_FALSE(m->ActiveSelf());
        EXPECT_LT(glm::distance(m->GetTransform().Position(), target), 0.01f);
    }

    diamond->PickUp();
    scene->RunFrames(10);
    EXPECT_EQ(Data::GetCoin(), 12) << "a collected diamond pays nothing more";
}

TEST_F(RewardsTest, AModelSwitchedOffBeforeTheFlightNeverPays) {
    Diamond* diamond = MakeDiamond({{0, 0, 0}, {0, 1, 0}});
    scene->RunFrames(1);
    // The model is switched off before PickUp, so one of the two flies and pays 3. The diamond
    // finishes when all its models have arrived, which is why IsPick stays true even after 300
    // frames.
    diamond->diamondModes[1]->SetActive(false);
    diamond->PickUp();
    scene->RunFrames(300);
    EXPECT_EQ(Data::GetCoin(), 3);
    EXPECT_EQ(diamond->Num(), 1);
    EXPECT_TRUE(diamond->IsPick()) << "it keeps waiting for the model that never comes";
}

TEST_F(RewardsTest, ACoinLabelCountsUpOnePerFrameAndPaysItsAmountEachTimeItIsShown) {
    th::Node* page = scene->CreateNode("Page");
    page->SetActive(false);
    // The label is created under the page and never handed to the component, which has to find it
    // by itself.
    th::Text* label = scene->CreateNode("Label", page)->AddComponent<th::Text>();
    auto* coins = page->AddComponent<CoinCollect>();
    coins->num = 50;

    page->SetActive(true);
    EXPECT_EQ(label->text, "+0");
    for (int step = 1; step <= 20; ++step) {
        scene->RunFrames(1);
        ASSERT_EQ(label->text, "+" + std::to_string(step));
    }
    EXPECT_EQ(Data::GetCoin(), 20);
    EXPECT_EQ(count->text, "20");

    // Hiding the page after 20 of 50 coins pays the missing 30 in the same call, with no frame run
    // in between. The five frames that follow show that a hidden page adds nothing.
    page->SetActive(false);
    EXPECT_EQ(Data::GetCoin(), 50) << "the rest at once";
    EXPECT_EQ(count->text, "50");
    EXPECT_EQ(label->text, "+50");
    scene->RunFrames(5);
    EXPECT_EQ(Data::GetCoin(), 50);

    // Showing the page again starts a new count from 0 that pays the full 50 on top of the first
    // 50. Sixty frames are enough to finish it, so hiding the page then has no rest to pay.
    page->SetActive(true);
    EXPECT_EQ(label->text, "+0");
    scene->RunFrames(60);
    EXPECT_EQ(label->text, "+50");
    EXPECT_EQ(Data::GetCoin(), 100);
    page->SetActive(false);
    EXPECT_EQ(Data::GetCoin(), 100) << "a finished count owes nothing";

    // An amount of 0 must neither move the label nor pay anything on hiding.
    coins->num = 0;
    page->SetActive(true);
    EXPECT_EQ(label->text, "+0");
    scene->RunFrames(5);
    page->SetActive(false);
    EXPECT_EQ(Data::GetCoin(), 100);
}

TEST_F(RewardsTest, ACoinLabelStandsStillWhileTimeStands) {
    th::Node* page = scene->CreateNode("Page");
    page->SetActive(false);
    th::Text* label = scene->CreateNode("Label", page)->AddComponent<th::Text>();
    page->AddComponent<CoinCollect>()->num = 10;
    page->SetActive(true);
    // Frames still run at time scale 0, but the count must not move. The 30 stopped frames are not
    // made up later: three frames at normal speed give "+3".
    scene->GetTime().SetTimeScale(0.0);
    scene->RunFrames(30);
    EXPECT_EQ(label->text, "+0");
    scene->GetTime().SetTimeScale(1.0);
    scene->RunFrames(3);
    EXPECT_EQ(label->text, "+3");
}

TEST_F(RewardsTest, ALabelDestroyedMidCountPaysTheRest) {
    th::Node* page = scene->CreateNode("Page");
    page->SetActive(false);
    // This page has no label at all, so the payment must not depend on one. Four frames pay 4 of
    // the 10, and removing the page pays the other 6.
    page->AddComponent<CoinCollect>()->num = 10;
    page->SetActive(true);
    scene->RunFrames(4);
    scene->Destroy(page);
    scene->RunFrames(1);
    EXPECT_EQ(Data::GetCoin(), 10);
}

}  // namespace
}  // namespace game::testing
