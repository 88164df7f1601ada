#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelPlay.h"
#include "ShippedLevels.h"
#include "game/control/Guide.h"
#include "game/control/Player.h"
#include "game/encounters/Boss.h"
#include "game/platforms/BasePlatform.h"
#include "game/platforms/BossPlatfrom.h"
#include "game/troops/PeopleTroops.h"

namespace app::testing {
namespace {

const std::string kAssets = TIDEHOP_TEST_ASSETS_DIR;

/// What the game relies on in a loaded level, seen once the carrier has landed on its first platform.
struct LevelContents {
    void operator()(th::Scene& scene, long long frame) {
        if (frame != 30) {
            return;
        }
        const game::Player* player = scene.FindFirst<game::Player>();
        carrier = player && player->GetNode().GetComponent<game::PeopleTroops>() != nullptr;
        start = player ? player->GetCurPlatform() : nullptr;
        std::vector<game::Boss*> allBosses;
        scene.FindAll(allBosses);
        bosses = allBosses.size();
        std::vector<game::BossPlatfrom*> arenas;
        scene.FindAll(arenas);
        bossPlatforms = arenas.size();
        if (const game::Guide* guide = scene.FindFirst<game::Guide>()) {
            hasGuide = true;
            guidesPlayer = guide->_player.Get() == player && player;
            for (const game::PlatformAngle& entry : guide->_list) {
                path.push_back(entry.curPlatform.Get());
            }
        }
    }
    bool carrier = false;
    const game::BasePlatform* start = nullptr;
    size_t bosses = 0, bossPlatforms = 0;
    bool hasGuide = false, guidesPlayer = false;
    std::vector<const game::BasePlatform*> path;
};

// A shipped level that lost a part the game plays with (when a level is rebuilt from templates, say)
// loads without complaint but cannot be played or taught: the tutorial needs its guide along the
// path from the start, and every level a carrier with its crowd and one boss on a boss platform.
TEST(ShippedLevelsTest, EveryLevelHoldsItsCarrierAndBossAndTheTutorialItsGuide) {
    const std::vector<std::string> order = LevelsInPlayOrder(kAssets);
    ASSERT_GE(order.size(), 2u);
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        LevelContents seen;
        PlaytestDriver::Settings settings;
        settings.maxSeconds = 0.6;
        settings.afterFrame = [&seen](th::Scene& scene, long long frame) { seen(scene, frame); };
        PlayLevel(kAssets, kAssets + "/" + order[i], settings);
        EXPECT_TRUE(seen.carrier) << "a carrier: a Player with its PeopleTroops";
        EXPECT_NE(seen.start, nullptr) << "the carrier stands on a platform";
        EXPECT_EQ(seen.bosses, 1u);
        EXPECT_EQ(seen.bossPlatforms, 1u);
        if (i == 0) {
            ASSERT_TRUE(seen.hasGuide) << "the tutorial teaches with a Guide";
            EXPECT_TRUE(seen.guidesPlayer);
            ASSERT_GE(seen.path.size(), 2u);
            EXPECT_EQ(seen.path.front(), seen.start) << "the path begins where the crowd starts";
            for (const game::BasePlatform* p : seen.path) {
                EXPECT_NE(p, nullptr) << "every path entry names a platform";
            }
        }
    }
}

/// The neighbour the aim highlights on the tutorial's first platform as the first demonstration ends.
struct DemonstrationWatch {
    void operator()(th::Scene& scene, long long) {
        const game::Guide* guide = scene.FindFirst<game::Guide>();
        const game::Player* player = scene.FindFirst<game::Player>();
        const game::BasePlatform* standing = player ? player->GetCurPlatform() : nullptr;
        if (!guide || !standing || ended) {
            return;
        }
        const game::BasePlatform* now = nullptr;
        for (const auto& ref : standing->GetPlatforms()) {
            if (ref && ref->isSelect) {
                now = ref.Get();
            }
        }
        if (guide->isPlaying) {
            playedFrames += now ? 1 : 0;
            settled = now;
        } else if (playedFrames > 0) {
            ended = true;
            clearedAtEnd = now == nullptr;
        }
    }
    const game::BasePlatform* settled = nullptr;
    int playedFrames = 0;
    bool ended = false, clearedAtEnd = false;
};

// Idle on the tutorial's start, the hand drives the real aim: the arrow sweeps over the neighbours
// and settles on the next platform of the path (a lost or mirrored angle settles on another), and the
// highlight is cleared when the demonstration ends.
TEST(ShippedLevelsTest, TheTutorialHandSettlesTheAimOnTheNextPlatformOfItsPath) {
    const std::string tutorial = LevelsInPlayOrder(kAssets).front();
    LevelContents contents;
    DemonstrationWatch watch;
    PlaytestDriver::Settings settings;
    settings.route = {0, 0};
    settings.idleBeforeFirstAim = 4.2;  // 1 s countdown, a 2.6 s demonstration, and a little of the next wait
    settings.maxSeconds = 60.0;
    settings.afterFrame = [&](th::Scene& scene, long long frame) {
        contents(scene, frame);
        watch(scene, frame);
    };
    PlayLevel(kAssets, kAssets + "/" + tutorial, settings);
    ASSERT_GE(contents.path.size(), 2u);
    EXPECT_GT(watch.playedFrames, 30) << "the aim was driven while idle";
    ASSERT_TRUE(watch.ended) << "the demonstration ended before the first aim";
    EXPECT_EQ(watch.settled, contents.path[1]) << "settled on the path's next platform";
    EXPECT_TRUE(watch.clearedAtEnd) << "the highlight is cleared as the demonstration ends";
}

}  // namespace
}  // namespace app::testing
