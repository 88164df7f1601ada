#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "CrowdLevels.h"
#include "LevelPlay.h"
#include "engine/core/Layers.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/control/CarrierGround.h"
#include "game/control/Player.h"
#include "game/core/GameState.h"
#include "game/encounters/EnemyGroup.h"
#include "game/platforms/Platform.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"
#include "support/TempDir.h"

namespace app::testing {
namespace {

const std::string kAssets = TIDEHOP_TEST_ASSETS_DIR;

class CrowdTest : public ::testing::Test {
protected:
    std::string Level(const CrowdLevels::Layout& layout) {
        return CrowdLevels(kAssets).Write(layout,
                                          (dir_ / ("crowd_" + std::to_string(levels_++) + ".json")).string());
    }

    static PlaytestDriver::Settings Route(std::vector<int> route, double waitSeconds = 3.0) {
        PlaytestDriver::Settings s;
        s.route = std::move(route);
        s.resultWaitSeconds = waitSeconds;
        s.maxSeconds = 60.0;
        return s;
    }

    th::test::TempDir dir_;
    int levels_ = 0;
};

/// How far each standing soldier's feet are from what it stands on, frame by frame: the platform
/// surface under it, or, for a soldier of a higher layer of a packed crowd, the head of a soldier right
/// under it (one layer height lower, less than a body width away, both as drawn: a large crowd is drawn
/// smaller). A soldier floating above the surface with nobody under it measures its full height.
class FeetProbe {
public:
    void operator()(th::Scene& scene, long long frame) {
        auto* player = scene.FindFirst<game::Player>();
        auto* ground = player ? player->GetComponent<game::CarrierGround>() : nullptr;
        if (!ground || !ground->Ground()) {
            return;  // In the air: riders are held to the carrier exactly (tested with the troop).
        }
        std::vector<game::People*> soldiers;
        scene.FindAll<game::People>(soldiers);
        standing_.clear();
        scales_.clear();
        for (game::People* soldier : soldiers) {
            if (soldier->IsLive() && soldier->GetNode().ActiveInHierarchy()) {
                standing_.push_back(soldier->GetTransform().Position());
                scales_.push_back(soldier->GetTransform().LossyScale().y);
            }
        }
        th::PhysicsWorld& physics = scene.Service<th::PhysicsWorld>();
        // Surfaces where the frame drew them: platforms moved by code since the last step included.
        physics.SyncTransforms();
        for (size_t i = 0; i < standing_.size(); ++i) {
            const glm::vec3& p = standing_[i];
            const float layer = kLayer * scales_[i];
            physics.RaycastAll(p + th::kUp, -th::kUp, 3.0f + kLayer * 40.0f, th::Layers::Mask({"Platform"}),
                               hits_, th::TriggerQuery::Ignore);
            for (const th::RaycastHit& hit : hits_) {
                if (hit.collider->GetNode().CompareTag("Platform")) {
                    float feet = std::fabs(p.y - hit.point.y);
                    if (feet > 0.5f * layer) {
                        feet = std::min(feet, OnAHead(p, scales_[i]));
                    }
                    worst = std::max(worst, feet);
                    ++samples;
                    break;
                }
            }
        }
    }

    float worst = 0.0f;
    long long samples = 0;

private:
    // A layer of a packed crowd stands this high over the one below, m; soldiers are 0.3 m wide.
    static constexpr float kLayer = 0.6f;
    static constexpr float kWidth = 0.3f;

    float OnAHead(const glm::vec3& p, float scale) const {
        float best = std::numeric_limits<float>::infinity();
        for (const glm::vec3& q : standing_) {
            if (glm::length(glm::vec2(p.x - q.x, p.z - q.z)) < kWidth * scale) {
                best = std::min(best, std::fabs(p.y - kLayer * scale - q.y));
            }
        }
        return best;
    }

    std::vector<th::RaycastHit> hits_;
    std::vector<glm::vec3> standing_;
    std::vector<float> scales_;
};

// The count at a landing is the arithmetic of the rules, whatever the height of the platform the jump
// started from (a higher start is a longer fall, a lower one a climb).
TEST_F(CrowdTest, LandingCountsFollowTheRulesWhateverTheJump) {
    struct Case {
        int crowd, enemies, capacity;
        bool released;
        int crowdAfter;  // at the release, or at the end when the platform sank
        const char* result;
    };
    const Case cases[] = {
        {15, 4, 10, false, 11, "Over"},  // |15 - 4| = 11 > 10: sinks during the fight
        {15, 8, 10, true, 7, "None"},    // 7 fit: held at full load, released after the fight
        {11, 1, 10, true, 10, "None"},   // 10 survivors fit exactly
        {10, 0, 10, true, 10, "None"},   // exactly full
        {11, 0, 10, false, 11, "Over"},  // one too many
        {6, 6, 20, false, 0, "Over"},    // not outnumbered: the fight is lost
    };
    for (const float startY : {0.6f, 2.0f, 6.0f}) {
        for (const Case& c : cases) {
            CrowdLevels::Layout layout;
            layout.crowd = c.crowd;
            layout.enemies = c.enemies;
            layout.targetCapacity = c.capacity;
            layout.startY = startY;
            layout.startCapacity = 40;
            // The target's count in the frame of the landing: the crowd and the enemies on it (the soldiers
            // it found; its `curCount` may be held at full load by the fight allowance).
            int landingCount = -1;
            PlaytestDriver::Settings settings = Route({0}, 12.0);
            settings.afterFrame = [&landingCount](th::Scene& scene, long long) {
                std::vector<game::Platform*> platforms;
                scene.FindAll<game::Platform>(platforms);
                for (game::Platform* p : platforms) {
                    if (p->GetNode().Name() == "Target" && p->_isLand && landingCount < 0) {
                        landingCount = p->_enemyGroup ? static_cast<int>(p->peoples.size()) : p->curCount;
                    }
                }
            };
            const RunReport r = PlayLevel(kAssets, Level(layout), settings);
            const std::string label = std::to_string(c.crowd) + " on " + std::to_string(c.capacity) +
                                      " with " + std::to_string(c.enemies) + ", from " +
                                      std::to_string(startY);
            ASSERT_EQ(r.landings.size(), 2u) << label;
            EXPECT_EQ(landingCount, c.crowd + c.enemies) << label;
            EXPECT_EQ(r.landings[0].crowd, c.crowd) << label;
            EXPECT_TRUE(r.landings[0].released) << label;
            EXPECT_EQ(r.landings[1].released, c.released) << label;
            EXPECT_EQ(r.landings[1].crowd, c.crowdAfter) << label;
            EXPECT_EQ(r.result, c.result) << label;
        }
    }
}

// Soldiers and enemies stand on the surface under them: idling, on a platform rising empty or settling
// under its load, after landings from high and low, during a fight, and on a platform that sinks.
TEST_F(CrowdTest, FeetStayOnTheSurface) {
    struct Case {
        const char* what;
        float startY;
        int crowd, enemies, capacity;
        double idle;
        int multiply = 0;  // a gate multiplying the crowd on the target
    };
    const Case cases[] = {
        {"ten seconds idle on the start platform", 2.0f, 10, 0, 10, 10.0},
        {"a landing from high, then a fight", 6.0f, 12, 4, 20, 0.0},
        {"a landing from low onto a platform that settles", 0.6f, 15, 0, 20, 0.0},
        {"a platform that sinks under the crowd", 2.0f, 14, 0, 10, 0.0},
        {"a crowd packed in layers", 2.0f, 12, 0, 200, 0.0, 10},
        {"a packed crowd that sinks its platform", 2.0f, 12, 0, 100, 0.0, 10},
    };
    for (const Case& c : cases) {
        CrowdLevels::Layout layout;
        layout.crowd = c.crowd;
        layout.enemies = c.enemies;
        layout.targetCapacity = c.capacity;
        layout.startY = c.startY;
        layout.startCapacity = 40;
        if (c.multiply > 0) {
            layout.gate = "Multiply";
            layout.gateValue = c.multiply;
        }
        FeetProbe probe;
        PlaytestDriver::Settings s = Route({0});
        s.idleBeforeFirstAim = c.idle;
        s.afterFrame = std::ref(probe);
        PlayLevel(kAssets, Level(layout), s);
        EXPECT_GT(probe.samples, 1000) << c.what;
        EXPECT_LE(probe.worst, 0.03f) << c.what;
    }
}

// The same on the shipped levels, on a winning and a losing route each: gates, fights, the pin meter,
// sinking platforms and the boss fight.
TEST_F(CrowdTest, FeetStayOnTheSurfaceThroughTheShippedLevels) {
    struct Case {
        const char* level;
        std::vector<int> route;
    };
    const Case cases[] = {{"guide.json", {0, 0}},        {"guide.json", {1, 0}},
                          {"level1.json", {0, 1, 0}},    {"level1.json", {0, 0, 0}},
                          {"level2.json", {1, 1, 0}},    {"level2.json", {0, 0, 0}},
                          {"level3.json", {0, 0, 0, 0}}, {"level3.json", {1}}};
    for (const Case& c : cases) {
        FeetProbe probe;
        PlaytestDriver::Settings s = Route(c.route, 30.0);
        s.afterFrame = std::ref(probe);
        const RunReport r = PlayLevel(kAssets, kAssets + "/levels/" + c.level, s);
        EXPECT_NE(r.result, "None") << c.level;
        EXPECT_GT(probe.samples, 100) << c.level;
        EXPECT_LE(probe.worst, 0.03f) << c.level;
    }
}

// The count shortly after the start only counts: the crowd is released once, and an aim made at once
// after the start tap is a jump the player cannot interrupt by aiming again in the air.
TEST_F(CrowdTest, TheStartCountNeverReleasesTheCrowdAgain) {
    CrowdLevels::Layout layout;
    layout.crowd = 5;
    layout.targetCapacity = 20;
    int releases = 0;
    bool operable = false;
    bool aimableInTheAir = false;
    PlaytestDriver::Settings s = Route({0});
    s.afterFrame = [&](th::Scene& scene, long long) {
        auto* player = scene.FindFirst<game::Player>();
        if (!player) {
            return;
        }
        if (player->isCanOperated && !operable) {
            ++releases;
        }
        operable = player->isCanOperated;
        auto* ground = player->GetComponent<game::CarrierGround>();
        aimableInTheAir |= ground && ground->IsAirborne() && player->isCanOperated;
    };
    const RunReport r = PlayLevel(kAssets, Level(layout), s);
    ASSERT_EQ(r.landings.size(), 2u);
    EXPECT_EQ(releases, 2) << "once on the start platform, once on the target";
    EXPECT_FALSE(aimableInTheAir);
}

// A crowd that reaches the boss with nobody left has lost: the boss wins at once.
TEST_F(CrowdTest, AnEmptyCrowdAtTheBossLoses) {
    CrowdLevels::Layout layout;
    layout.crowd = 5;
    layout.gate = "Sub";
    layout.gateValue = 5;
    layout.boss = true;
    const RunReport r = PlayLevel(kAssets, Level(layout), Route({0, 0}, 30.0));
    EXPECT_EQ(r.result, "Over");
    EXPECT_LT(r.seconds, 5.0) << "decided on arrival, not after a wait";
    EXPECT_EQ(r.crowd, 0);
}

// Survivors a platform cannot carry sink it once the fight is over: the allowance holds during the fight
// only. 12 land on a platform for 10 with 1 enemy, high enough that the fight ends before it goes under.
TEST_F(CrowdTest, SurvivorsThePlatformCannotCarrySinkIt) {
    CrowdLevels::Layout layout;
    layout.crowd = 12;
    layout.enemies = 1;
    layout.targetCapacity = 10;
    layout.targetY = 8.0f;
    const RunReport r = PlayLevel(kAssets, Level(layout), Route({0}, 30.0));
    ASSERT_EQ(r.landings.size(), 2u);
    EXPECT_FALSE(r.landings[1].released);
    EXPECT_EQ(r.landings[1].crowd, 11);
    EXPECT_EQ(r.result, "Over");
}

// A gate grows 10 soldiers to 1,000 on a platform for 1,000, which all jump on to the next platform
// for 1,000: both landings release the whole crowd, and nobody is lost on the way.
TEST_F(CrowdTest, AThousandGrownByAGateLandAndAreReleased) {
    CrowdLevels::Layout layout;
    layout.crowd = 10;
    layout.targetCapacity = 1000;
    layout.gate = "Multiply";
    layout.gateValue = 100;
    layout.nextCapacity = 1000;
    const RunReport r = PlayLevel(kAssets, Level(layout), Route({0, 0}, 3.0));
    ASSERT_EQ(r.landings.size(), 3u);
    EXPECT_EQ(r.landings[1].crowd, 1000);
    EXPECT_TRUE(r.landings[1].released);
    EXPECT_EQ(r.landings[2].crowd, 1000);
    EXPECT_TRUE(r.landings[2].released);
    EXPECT_EQ(r.crowd, 1000);
}

}  // namespace
}  // namespace app::testing
