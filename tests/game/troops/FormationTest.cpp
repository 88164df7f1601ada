#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/CylinderCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/GameRandom.h"
#include "game/troops/Footing.h"
#include "game/troops/Formation.h"
#include "game/troops/Layering.h"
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
// under it, inside its layer's disc, and no two bodies share room; layers fill from the list's start, a
// large crowd is drawn smaller and stands as a low mound, and a standing crowd is still.
TEST_F(FormationTest, ACrowdPacksInAMoundOnItsPlatformWithNobodyInsideAnotherOrOverTheRim) {
    const Footing footing = Footing::Of(*MakeRound(glm::vec3(0.0f, kTopY, 0.0f)));
    const int perLayer = Layering(footing, kFoot, 1).Holds(0);
    ASSERT_GT(perLayer, 20);
    ASSERT_LT(perLayer, 60);
    struct Case {
        int count;
        float scale;  // the drawn scale, within 0.01
    };
    const Case cases[] = {{10, 1.0f}, {perLayer + 5, 1.0f}, {400, 0.55f}, {1000, 0.41f}, {2000, 0.35f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const Layering plan(footing, kFoot, static_cast<size_t>(c.count));
        EXPECT_NEAR(plan.Scale(), c.scale, 0.01f);
        const float layerHeight = plan.LayerHeight();
        const float body = 2.0f * plan.FootRadius();
        th::Node* round = MakeRound(glm::vec3(0.0f, kTopY, 0.0f));
        PeopleTroops* troop = GrowOn(round, c.count);
        ASSERT_EQ(troop->GetBaseCount(), c.count);
        const std::vector<glm::vec3> at = PositionsOf(*troop);
        int highest = 0;
        for (size_t i = 0; i < at.size(); ++i) {
            const int layerOf = plan.LayerOf(i);
            EXPECT_LE(glm::length(glm::vec2(at[i].x, at[i].z)), plan.Room(layerOf) + 1e-4f)
                << "soldier " << i;
            const float layer = (at[i].y - kTopY) / layerHeight;
            ASSERT_NEAR(layer, std::round(layer), 1e-3f) << "soldier " << i << " stands on a surface";
            const int standsAt = static_cast<int>(std::round(layer));
            EXPECT_LE(standsAt, layerOf) << "soldier " << i << " is never above its layer";
            if (standsAt > 0) {
                bool onAHead = false;
                for (size_t j = 0; j < at.size() && !onAHead; ++j) {
                    onAHead = std::abs(at[i].y - layerHeight - at[j].y) < 1e-4f &&
                              glm::length(glm::vec2(at[i].x - at[j].x, at[i].z - at[j].z)) < body;
                }
                EXPECT_TRUE(onAHead) << "soldier " << i << " stands on a soldier under it";
            }
            highest = std::max(highest, standsAt);
            EXPECT_FALSE(troop->peoples[i]->isMove);
            EXPECT_EQ(troop->peoples[i]->GetTransform().LocalScale(), glm::vec3(plan.Scale()));
            for (size_t j = 0; j < i; ++j) {
                if (std::abs(at[i].y - at[j].y) < layerHeight - 1e-3f) {
                    EXPECT_GE(glm::length(glm::vec2(at[i].x - at[j].x, at[i].z - at[j].z)), body - plan.Gap())
                        << "soldiers " << j << " and " << i << " overlap";
                }
            }
        }
        const int layers = plan.LayerOf(static_cast<size_t>(c.count - 1));
        EXPECT_LE(highest, layers);
        EXPECT_GE(highest, layers - 1) << "a crowd larger than the top stands in layers";
        const float height = troop->GetFormation().Top() - kTopY;
        EXPECT_NEAR(height, static_cast<float>(highest + 1) * layerHeight, 1e-3f);
        EXPECT_LE(height, 2.5f) << "a low mound, not a tower";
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
            const float layerHeight = Layering::kLayerHeight * troop->GetFormation().Scale();
            for (size_t i = 0; i < troop->peoples.size(); ++i) {
                const float layer = (troop->peoples[i]->GetTransform().Position().y - top) / layerHeight;
                // Within the one step's sinking (5 mm) that the formation may lag behind a frame.
                ASSERT_NEAR(layer, std::round(layer), 0.006f / layerHeight)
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
        EXPECT_LE(glm::length(glm::vec2(at.x - 10.0f, at.z)),
                  0.8f - kFoot * p->GetTransform().LocalScale().x + 1e-4f);
        highest = std::max(highest, at.y - kTopY);
    }
    const Layering plan(Footing::Of(*small), kFoot, 60);
    EXPECT_LT(plan.Scale(), 1.0f) << "drawn smaller on the small top";
    EXPECT_NEAR(highest, plan.LayerHeight() * std::round(highest / plan.LayerHeight()), 1e-3f);
    EXPECT_GE(highest, plan.LayerHeight()) << "60 soldiers do not fit one layer of a small top";
}

}  // namespace
}  // namespace game
