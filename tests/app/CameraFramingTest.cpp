#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "LevelPlay.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/control/CameraFollow.h"
#include "game/control/Player.h"
#include "game/core/GameManager.h"
#include "game/platforms/BasePlatform.h"

namespace app::testing {
namespace {

const std::string kAssets = TIDEHOP_TEST_ASSETS_DIR;

/// The extremes, in the main camera's viewport, of the discs and sign heights that must be in view:
/// the platforms the crowd may jump to, or the boss's arena once it stands there, sampled once the
/// camera has had `settle` frames on the same platform.
struct FramingProbe {
    void operator()(th::Scene& scene, long long) {
        auto* player = scene.FindFirst<game::Player>();
        auto* manager = game::GameManager::Instance();
        const th::Camera* camera = manager ? manager->mainCamera.Get() : nullptr;
        const game::BasePlatform* standing = player ? player->GetCurPlatform() : nullptr;
        if (!camera || !standing) {
            return;
        }
        if (standing != last) {
            last = standing;
            frames = 0;
        }
        if (++frames != settle) {
            return;
        }
        const bool boss = standing->GetCurPlatformType() == game::PlatformType::Boss;
        std::vector<const game::BasePlatform*> framed;
        if (boss) {
            framed.push_back(standing);
            ++bossSamples;
        } else {
            for (const auto& ref : standing->GetPlatforms()) {
                framed.push_back(ref.Get());
            }
            ++stepSamples;
        }
        for (const game::BasePlatform* p : framed) {
            // The drawn disc: a normal platform is as wide as half its target radius, the arena 6 m.
            const float r = boss ? 6.0f : p->radis * 0.5f;
            const glm::vec3 c = p->GetTransform().Position();
            for (const glm::vec3& d : {glm::vec3(r, 0, 0), glm::vec3(-r, 0, 0), glm::vec3(0, 0, r),
                                       glm::vec3(0, 0, -r), glm::vec3(0, 2, 0)}) {
                const glm::vec3 v = camera->WorldToViewportPoint(c + d);
                low = glm::min(low, glm::vec2(v));
                high = glm::max(high, glm::vec2(v));
            }
        }
    }

    int settle = 150;
    const game::BasePlatform* last = nullptr;
    int frames = 0;
    int bossSamples = 0, stepSamples = 0;
    glm::vec2 low{1e9f}, high{-1e9f};
};

// Everything the player chooses between, and the whole boss fight, is in the picture and below the
// HUD (the top sixth), on a phone-shaped screen and on a wide window.
TEST(CameraFramingTest, NextPlatformsAndTheArenaAreInViewBelowTheHud) {
    for (const glm::ivec2 size : {glm::ivec2(450, 800), glm::ivec2(1080, 2340), glm::ivec2(800, 600)}) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        th::Screen::SetSize(size.x, size.y);
        FramingProbe probe;
        PlaytestDriver::Settings settings;
        settings.route = {0, 1, 0};
        settings.idleBeforeFirstAim = 3.0;
        settings.maxSeconds = 60.0;
        settings.resultWaitSeconds = 4.0;
        settings.afterFrame = [&probe](th::Scene& scene, long long frame) { probe(scene, frame); };
        // Between jumps the driver aims as soon as it may, so only the start is watched that long;
        // the arena is watched for as long as the fight lasts.
        PlayLevel(kAssets, kAssets + "/levels/level1.json", settings);
        EXPECT_GE(probe.stepSamples, 1);
        EXPECT_GE(probe.bossSamples, 1);
        EXPECT_GT(probe.low.x, 0.0f);
        EXPECT_GT(probe.low.y, 0.0f);
        EXPECT_LT(probe.high.x, 1.0f);
        EXPECT_LT(probe.high.y, 0.86f) << "under the HUD";
    }
    th::Screen::SetSize(th::Screen::kReferenceWidth, th::Screen::kReferenceHeight);
}

}  // namespace
}  // namespace app::testing
