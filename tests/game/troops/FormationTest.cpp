#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/CylinderCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/GameRandom.h"
#include "game/troops/Footing.h"
#include "game/troops/Formation.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"
#include "game/troops/TroopsFixture.h"

namespace game {
namespace {

using testing::TroopsFixture;

constexpr float kTopY = 2.0f;
constexpr float kRadius = 1.25f;  // the shipped platform's top: 0.5 scaled 2.5 times
constexpr float kFoot = 0.15f;    // the template soldier's radius

class FormationTest : public TroopsFixture {
protected:
    /// A round platform as levels have them: its node at the top of a cylinder of height 1.
    th::Node* MakeRound(const glm::vec3& top, float radius = kRadius) {
        th::Node* round = scene.CreateNode("Round");
        round->SetTag("Platform");
        round->GetTransform().SetPosition(top);
        auto* cylinder = round->AddComponent<th::CylinderCollider>();
        cylinder->SetRadius(radius);
        cylinder->SetHeight(1.0f);
        cylinder->SetCenter(glm::vec3(0.0f, -0.5f, 0.0f));
        return round;
    }

    /// A crowd of `count` template soldiers grown by `Creat` on `round`, left to regroup and stand.
    PeopleTroops* GrowOn(th::Node* round, int count) {
        PeopleTroops* troop = MakeTroop(0, round->GetTransform().Position());
        troop->SetFooting(Footing::Of(*round));
        troop->Creat(count);
        RunSeconds(3.0);
        return troop;
    }

    static std::vector<glm::vec3> PositionsOf(const PeopleTroops& troop) {
        std::vector<glm::vec3> out;
        for (const auto& p : troop.peoples) {
            out.push_back(p->GetTransform().Position());
        }
        return out;
    }
};

// However many soldiers a platform top is given, each stands on the surface or on the head of a soldier
// under it, inside the rim, and no two bodies share room; layers fill from the list's start, and a
// standing crowd is still.
TEST_F(FormationTest, ACrowdPacksInLayersOnItsPlatformWithNobodyInsideAnotherOrOverTheRim) {
    const Footing footing = Footing::Of(*MakeRound(glm::vec3(0.0f, kTopY, 0.0f)));
    const int perLayer = Formation::PerLayer(footing, kFoot, 2.0f * kFoot + Formation::kGap);
    ASSERT_GT(perLayer, 20);
    ASSERT_LT(perLayer, 60);
    for (const int count : {10, perLayer + 5, 400}) {
        SCOPED_TRACE(count);
        th::Node* round = MakeRound(glm::vec3(0.0f, kTopY, 0.0f));
        PeopleTroops* troop = GrowOn(round, count);
        ASSERT_EQ(troop->GetBaseCount(), count);
        const std::vector<glm::vec3> at = PositionsOf(*troop);
        int highest = 0;
        for (size_t i = 0; i < at.size(); ++i) {
            EXPECT_LE(glm::length(glm::vec2(at[i].x, at[i].z)), kRadius - kFoot + 1e-4f) << "soldier " << i;
            const float layer = (at[i].y - kTopY) / Formation::kLayerHeight;
            EXPECT_NEAR(layer, std::round(layer), 1e-4f) << "soldier " << i << " stands on a surface";
            const int standsAt = static_cast<int>(std::round(layer));
            EXPECT_LE(standsAt, static_cast<int>(i) / perLayer)
                << "soldier " << i << " is never above its layer";
            if (standsAt > 0) {
                bool onAHead = false;
                for (size_t j = 0; j < at.size(); ++j) {
                    onAHead |= std::abs(at[i].y - Formation::kLayerHeight - at[j].y) < 1e-4f &&
                               glm::length(glm::vec2(at[i].x - at[j].x, at[i].z - at[j].z)) < 2.0f * kFoot;
                }
                EXPECT_TRUE(onAHead) << "soldier " << i << " stands on a soldier under it";
            }
            highest = std::max(highest, standsAt);
            EXPECT_FALSE(troop->peoples[i]->isMove);
            for (size_t j = 0; j < i; ++j) {
                if (std::abs(at[i].y - at[j].y) < Formation::kLayerHeight - 1e-3f) {
                    EXPECT_GE(glm::length(glm::vec2(at[i].x - at[j].x, at[i].z - at[j].z)),
                              2.0f * kFoot - 0.02f)
                        << "soldiers " << j << " and " << i << " overlap";
                }
            }
        }
        EXPECT_LE(highest, (count - 1) / perLayer);
        EXPECT_GE(highest, (count - 1) / perLayer - 1) << "a crowd larger than the top stands in layers";
        RunSeconds(1.0);
        const std::vector<glm::vec3> later = PositionsOf(*troop);
        for (size_t i = 0; i < at.size(); ++i) {
            EXPECT_LT(glm::length(later[i] - at[i]), 1e-4f) << "soldier " << i << " stands still";
        }
        EXPECT_EQ(scene.Service<th::PhysicsWorld>().ObjectCount(), 3)
            << "physics holds the ground and two platforms only";
        scene.Destroy(&troop->GetNode());
        scene.Destroy(round);
        scene.RunFrames(1);
    }
}

// The feet follow the surface while the platform moves, and a crowd is placed the same way every time.
TEST_F(FormationTest, FeetFollowAMovingSurfaceAndTheSameCrowdStandsTheSameWay) {
    std::vector<glm::vec3> first;
    for (int run = 0; run < 2; ++run) {
        GameRandom::Seed(11);
        th::Node* round = MakeRound(glm::vec3(0.0f, kTopY, 0.0f));
        PeopleTroops* troop = GrowOn(round, 80);
        const std::vector<glm::vec3> at = PositionsOf(*troop);
        if (run == 0) {
            first = at;
        } else {
            ASSERT_EQ(at.size(), first.size());
            for (size_t i = 0; i < at.size(); ++i) {
                EXPECT_EQ(at[i], first[i]) << "soldier " << i;
            }
        }
        for (int frame = 1; frame <= 30; ++frame) {
            const float top = kTopY - 0.005f * static_cast<float>(frame);
            round->GetTransform().SetPosition(glm::vec3(0.0f, top, 0.0f));
            scene.RunFrames(1);
            for (size_t i = 0; i < troop->peoples.size(); ++i) {
                const float layer =
                    (troop->peoples[i]->GetTransform().Position().y - top) / Formation::kLayerHeight;
                // Within the one step's sinking (5 mm) that the formation may lag behind a frame.
                ASSERT_NEAR(layer, std::round(layer), 0.006f / Formation::kLayerHeight)
                    << "soldier " << i << " at frame " << frame;
            }
        }
        scene.Destroy(&troop->GetNode());
        scene.Destroy(round);
        scene.RunFrames(1);
    }
}

// A crowd at rest that rides to a smaller platform stands inside the new rim, packed in layers there.
TEST_F(FormationTest, ACrowdAtRestThatLandsOnASmallerPlatformFitsItsRim) {
    th::Node* wide = MakeRound(glm::vec3(0.0f, kTopY, 0.0f), 2.5f);
    PeopleTroops* troop = GrowOn(wide, 60);
    RunSeconds(3.0);
    ASSERT_TRUE(troop->GetFormation().Settled());
    th::Node* small = MakeRound(glm::vec3(10.0f, kTopY, 0.0f), 0.8f);
    troop->SetRiding(true);
    troop->GetTransform().SetPosition(glm::vec3(10.0f, kTopY, 0.0f));
    scene.RunFrames(1);
    troop->SetFooting(Footing::Of(*small));
    troop->SetRiding(false);
    RunSeconds(1.0);
    float highest = 0.0f;
    for (const auto& p : troop->peoples) {
        const glm::vec3 at = p->GetTransform().Position();
        EXPECT_LE(glm::length(glm::vec2(at.x - 10.0f, at.z)), 0.8f - kFoot + 1e-4f);
        highest = std::max(highest, at.y - kTopY);
    }
    EXPECT_GE(highest, Formation::kLayerHeight) << "60 soldiers do not fit one layer of a small top";
}

}  // namespace
}  // namespace game
