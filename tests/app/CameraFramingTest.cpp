#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CrowdLevels.h"
#include "LevelPlay.h"
#include "ShippedLevels.h"
#include "app/ViewReport.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/FigureMesh.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "game/control/Player.h"
#include "game/core/GameManager.h"
#include "game/platforms/BasePlatform.h"
#include "game/platforms/BossPlatfrom.h"
#include "game/troops/Layering.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"
#include "support/TempDir.h"

namespace app::testing {
namespace {

const std::string kAssets = TIDEHOP_TEST_ASSETS_DIR;

#if defined(__SANITIZE_ADDRESS__)
/// A sanitized build plays about 60 times slower: there each level and size is checked through its first
/// target only (its start view is the same whichever target is taken).
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const glm::ivec2 kSizes[] = {{450, 800}, {1080, 2340}, {1280, 720}, {800, 600}, {1920, 1080}};

/// Every number the next choice is made with, as the picture shows it: the labels of the platform the
/// crowd stands on and of each platform it may jump to, and the crowd's own count; each must lie in
/// the picture and clear of every covering UI panel. In a window wider than tall, where the HUD stands
/// at the side, every other label the picture shows (the rows beyond, the boss) must be clear of the
/// panels too.
struct ViewCheck {
    /// The problems found, one line each, "what: why".
    std::vector<std::string> problems;
    int labelsChecked = 0;

    void Check(th::Scene& scene, const game::Player& player, const std::string& when) {
        const game::BasePlatform* standing = player.GetCurPlatform();
        std::vector<std::string> framed = {standing->GetNode().Name()};
        if (standing->GetCurPlatformType() != game::PlatformType::Boss) {
            for (const auto& ref : standing->GetPlatforms()) {
                if (ref && ref->GetNode().ActiveInHierarchy()) {
                    framed.push_back(ref->GetNode().Name());
                }
            }
        }
        const glm::vec2 picture(th::Screen::Width(), th::Screen::Height());
        const bool wide = picture.x > picture.y;
        const std::vector<ViewReport::Panel> panels = ViewReport::Panels(scene);
        bool hud = false;
        for (const ViewReport::Panel& panel : panels) {
            hud = hud || panel.ui == "HUD";
        }
        if (!hud) {
            problems.push_back(when + ": no HUD panel reported");
        }
        for (const ViewReport::Label& label : ViewReport::Labels(scene)) {
            bool crowd = false;
            for (const th::Node* n = &label.source->GetNode(); n && !crowd; n = n->Parent()) {
                crowd = n == &player.GetNode();
            }
            const glm::vec2 low = label.centre - label.size * 0.5f, high = label.centre + label.size * 0.5f;
            const bool next =
                crowd || std::find(framed.begin(), framed.end(), label.platform) != framed.end();
            const bool seen = high.x > 0 && low.x < picture.x && high.y > 0 && low.y < picture.y;
            if (!next && !(wide && seen)) {
                continue;
            }
            ++labelsChecked;
            const std::string what =
                when + ": \"" + label.text + "\" of " + (crowd ? std::string("the crowd") : label.platform) +
                " at " + std::to_string(int(label.centre.x)) + ", " + std::to_string(int(label.centre.y));
            if (next && (low.x < 0 || low.y < 0 || high.x > picture.x || high.y > picture.y)) {
                problems.push_back(what + ": not inside the picture");
            }
            for (const ViewReport::Panel& panel : panels) {
                const glm::vec2 p0(panel.rect.x, panel.rect.y),
                    p1 = p0 + glm::vec2(panel.rect.z, panel.rect.w);
                if (high.x > p0.x && low.x < p1.x && high.y > p0.y && low.y < p1.y) {
                    problems.push_back(what + ": under the " + panel.ui);
                }
            }
        }
    }
};

/// Watches one play: the start view once the camera has settled before the first aim, and the view
/// when the crowd may aim again after its first jump.
struct FirstSteps {
    void operator()(th::Scene& scene, long long) {
        const game::Player* player = scene.FindFirst<game::Player>();
        const game::BasePlatform* standing = player ? player->GetCurPlatform() : nullptr;
        if (!standing || landed) {
            return;
        }
        if (!start) {
            start = standing;
            startNeighbours = static_cast<int>(standing->GetPlatforms().size());
        }
        if (standing == start && ++startFrames == kSettle) {
            check.Check(scene, *player, level + " start");
            sawStart = true;
        }
        // A quarter of a second after the crowd may aim again, or a second after a landing on a
        // platform that does not let it (yet).
        if (standing != start && !player->GetJumpTarget() &&
            ((operateFrames += player->isCanOperated ? 1 : 0) == kAfterOperate ||
             ++landedFrames == kSettleAfterLanding)) {
            check.Check(scene, *player, level + " first landing on " + standing->GetNode().Name());
            landed = true;
        }
    }
    static constexpr int kSettle = 150;
    static constexpr int kAfterOperate = 15;
    static constexpr int kSettleAfterLanding = 60;
    std::string level;
    ViewCheck check;
    /// Compared by address only: the scene is gone once the play ends.
    const game::BasePlatform* start = nullptr;
    int startNeighbours = 0;
    int startFrames = 0, landedFrames = 0, operateFrames = 0;
    bool sawStart = false, landed = false;
};

// For every shipped level, every first jump and a phone, a tall phone and three wide windows: the
// crowd's platform and every target, with their loads, signs and counts, are in the picture and clear of
// the HUD (in the wide windows every label shown is), before the first aim and again when the crowd may
// aim after its first landing.
TEST(CameraFramingTest, EveryNumberOfTheNextChoiceIsInViewAndClearOfTheHud) {
    std::vector<std::string> problems;
    for (const glm::ivec2 size : kSizes) {
        th::Screen::SetSize(size.x, size.y);
        for (const std::string& level : LevelsInPlayOrder(kAssets)) {
            for (int first = 0;; ++first) {
                FirstSteps watch;
                watch.level = level + " at " + std::to_string(size.x) + " x " + std::to_string(size.y);
                PlaytestDriver::Settings settings;
                settings.route = {first};
                settings.idleBeforeFirstAim = 3.0;
                settings.maxSeconds = 12.0;
                settings.afterFrame = [&watch](th::Scene& scene, long long frame) { watch(scene, frame); };
                const RunReport report = PlayLevel(kAssets, kAssets + "/" + level, settings);
                if (!watch.start || first >= watch.startNeighbours) {
                    break;
                }
                EXPECT_TRUE(watch.sawStart) << watch.level;
                EXPECT_TRUE(watch.landed) << watch.level << " route " << first << ": " << report.result;
                EXPECT_GE(watch.check.labelsChecked, 3) << watch.level;
                problems.insert(problems.end(), watch.check.problems.begin(), watch.check.problems.end());
                if (kSanitized) {
                    break;
                }
            }
        }
    }
    th::Screen::SetSize(th::Screen::kReferenceWidth, th::Screen::kReferenceHeight);
    std::string all;
    for (const std::string& p : problems) {
        all += p + "\n";
    }
    EXPECT_TRUE(problems.empty()) << problems.size() << " labels out of view:\n" << all;
}

/// The boss as drawn once the crowd fights it: the pixel height of its figure, from its mesh's bounds.
struct BossSize {
    void operator()(th::Scene& scene, long long) {
        const game::Player* player = scene.FindFirst<game::Player>();
        const auto* arena =
            player ? dynamic_cast<const game::BossPlatfrom*>(player->GetCurPlatform()) : nullptr;
        const th::Node* boss = arena ? arena->boss.Get() : nullptr;
        const game::GameManager* manager = game::GameManager::Instance();
        if (!boss || !manager || ++frames != 90) {
            return;
        }
        const th::Node* model = boss->Find("Model");
        const th::MeshData mesh = th::FigureMesh::Build(th::FigureMesh::Style::Boss);
        const glm::mat4 world = model->GetTransform().LocalToWorld();
        const glm::vec3 feet(world * glm::vec4(0.0f, mesh.BoundsMin().y, 0.0f, 1.0f));
        const glm::vec3 head(world * glm::vec4(0.0f, mesh.BoundsMax().y, 0.0f, 1.0f));
        const th::Camera* camera = manager->mainCamera.Get();
        pixels = glm::length(glm::vec2(camera->WorldToScreenPoint(head)) -
                             glm::vec2(camera->WorldToScreenPoint(feet)));
        const glm::vec3 v = camera->WorldToViewportPoint(head);
        inView = v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1;
    }
    int frames = 0;
    float pixels = 0.0f;
    bool inView = false;
};

// On a phone the boss the crowd fights stands large enough to read: at least an eighth of the view high.
TEST(CameraFramingTest, AtTheBossTheBossStandsAnEighthOfThePhonesViewHigh) {
    th::Screen::SetSize(450, 800);
    for (const std::string& level : {std::string("levels/guide.json"), std::string("levels/level1.json")}) {
        BossSize boss;
        PlaytestDriver::Settings settings;
        settings.route = level == "levels/guide.json" ? std::vector<int>{0, 0} : std::vector<int>{0, 1, 0};
        settings.maxSeconds = 40.0;
        settings.afterFrame = [&boss](th::Scene& scene, long long frame) { boss(scene, frame); };
        PlayLevel(kAssets, kAssets + "/" + level, settings);
        EXPECT_TRUE(boss.inView) << level;
        EXPECT_GE(boss.pixels, 800.0f / 8.0f) << level;
    }
    th::Screen::SetSize(th::Screen::kReferenceWidth, th::Screen::kReferenceHeight);
}

/// Where the heads of a crowd stand in the picture: the share of living soldiers whose heads are out of
/// the viewport, and how tall (metres) the crowd stands, at the start view and once it fights the boss.
struct CrowdTops {
    struct View {
        int soldiers = 0, cut = 0;
        float tall = 0.0f;
        bool seen = false;
    };
    void operator()(th::Scene& scene, long long) {
        const game::Player* player = scene.FindFirst<game::Player>();
        const game::BasePlatform* standing = player ? player->GetCurPlatform() : nullptr;
        const game::GameManager* manager = game::GameManager::Instance();
        if (!standing || !manager || player->GetJumpTarget()) {
            return;
        }
        const bool boss = standing->GetCurPlatformType() == game::PlatformType::Boss;
        View& view = boss ? atBoss : atStart;
        if (++(boss ? bossFrames : startFrames) != (boss ? 90 : 150)) {
            return;
        }
        const th::Camera* camera = manager->mainCamera.Get();
        const auto* troops = player->GetNode().GetComponent<game::PeopleTroops>();
        const float floor = player->GetTransform().Position().y;
        const float height = game::Layering::kLayerHeight * troops->GetFormation().Scale();
        for (const th::Ref<game::People>& ref : troops->peoples) {
            if (const game::People* soldier = ref.Get(); soldier && soldier->IsLive()) {
                const glm::vec3 head = soldier->GetTransform().Position() + glm::vec3(0, height, 0);
                const glm::vec3 v = camera->WorldToViewportPoint(head);
                ++view.soldiers;
                view.cut += v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1 ? 1 : 0;
                view.tall = std::max(view.tall, head.y - floor);
            }
        }
        view.seen = true;
    }
    View atStart, atBoss;
    int startFrames = 0, bossFrames = 0;
};

// A crowd of a thousand stands in layers, however high they go: the camera frames it to the heads of
// its top layer at the start, on a phone and in a wide window; at the boss, where the thousand spread over
// the arena, the boss still stands an eighth of the phone's view high.
TEST(CameraFramingTest, ATallCrowdIsFramedToItsTopAndTheBossStillReads) {
    th::test::TempDir dir;
    CrowdLevels::Layout layout;
    layout.crowd = 1000;
    layout.startCapacity = 2000;
    layout.targetCapacity = 2000;
    layout.boss = true;
    layout.bossHp = 2000;
    const std::string level = CrowdLevels(kAssets).Write(layout, (dir.Path() / "tall.json").string());
    // A sanitized build plays the thousand once, on the phone: each play takes it over a minute.
    std::vector<glm::ivec2> sizes = {{450, 800}};
    if (!kSanitized) {
        sizes.push_back({1280, 720});
    }
    for (const glm::ivec2 size : sizes) {
        th::Screen::SetSize(size.x, size.y);
        const std::string at = std::to_string(size.x) + " x " + std::to_string(size.y);
        CrowdTops tops;
        BossSize boss;
        PlaytestDriver::Settings settings;
        settings.route = {0, 0};
        settings.idleBeforeFirstAim = 3.0;
        settings.maxSeconds = 30.0;
        settings.afterFrame = [&](th::Scene& scene, long long frame) {
            tops(scene, frame);
            boss(scene, frame);
        };
        PlayLevel(kAssets, level, settings);
        for (const CrowdTops::View* view : {&tops.atStart, &tops.atBoss}) {
            const char* when = view == &tops.atStart ? " start" : " boss";
            ASSERT_TRUE(view->seen) << at << when;
            if (view == &tops.atStart) {
                EXPECT_EQ(view->cut, 0) << at << when << ": heads out of the picture, of " << view->soldiers
                                        << " standing " << view->tall << " m high";
            }
        }
        EXPECT_TRUE(boss.inView) << at;
        if (size.x < size.y) {
            EXPECT_GE(boss.pixels, size.y / 8.0f) << at;
        }
    }
    th::Screen::SetSize(th::Screen::kReferenceWidth, th::Screen::kReferenceHeight);
}

// A platform that sinks under the crowd takes its load label, its sign and the crowd's count with it:
// once the carrier is under water, no number of theirs floats on the water.
TEST(CameraFramingTest, NoLabelOfASunkPlatformOrOfTheDrownedCrowdStaysInView) {
    th::Screen::SetSize(450, 800);
    std::vector<std::string> shown;  // what stays in view, "text of whom"
    std::string sunkPlatform;
    int sunkFrames = 0;
    PlaytestDriver::Settings settings;
    settings.route = {0};  // onto the greedy x3 of a platform that cannot carry the result
    settings.maxSeconds = 20.0;
    settings.afterFrame = [&](th::Scene& scene, long long) {
        const game::Player* player = scene.FindFirst<game::Player>();
        if (player && player->GetCurPlatform() && !player->IsSunk()) {
            sunkPlatform = player->GetCurPlatform()->GetNode().Name();
        }
        if (!player || !player->IsSunk() || ++sunkFrames != 1) {
            return;
        }
        for (const ViewReport::Label& label : ViewReport::Labels(scene)) {
            bool crowd = false;
            for (const th::Node* n = &label.source->GetNode(); n && !crowd; n = n->Parent()) {
                crowd = n == &player->GetNode();
            }
            if (crowd || label.platform == sunkPlatform) {
                shown.push_back("\"" + label.text + "\" of " + (crowd ? "the crowd" : label.platform));
            }
        }
    };
    const RunReport report = PlayLevel(kAssets, kAssets + "/levels/level4.json", settings);
    th::Screen::SetSize(th::Screen::kReferenceWidth, th::Screen::kReferenceHeight);
    ASSERT_EQ(report.loss, "sunk");
    ASSERT_GE(sunkFrames, 1);
    EXPECT_TRUE(shown.empty()) << shown.front();
}

}  // namespace
}  // namespace app::testing
