/*
 * Loads a level into a scene template once, then builds a throwaway scene from it for each play or
 * reading of the rules. `Load` must have succeeded first, because `Play` and `ReadRules` both use
 * the template without checking it. Both seed the random engine and clear the game state before
 * the scene exists, and clear the state again once it is gone, since these are shared by the whole
 * process.
 */
#include "app/LevelPlaytest.h"

#include "app/LevelScene.h"
#include "engine/anim/Animator.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/platform/Log.h"
#include "engine/time/Time.h"
#include "game/core/GameRandom.h"
#include "game/core/GameState.h"
#include "game/core/LevelItem.h"
#include "game/encounters/MultipleUI.h"

namespace app {
namespace {

/// Keeps the game's debug lines out of the output while it lives; warnings and errors are kept (by a
/// memory sink) for the caller to report.
class QuietLog {
public:
    QuietLog() {
        th::Log::SetMinimumLevel(th::LogLevel::Warning);
        th::Log::SetStderrEnabled(false);
    }
    // Sets fixed values, output on and level `Info`, rather than those found at construction.
    ~QuietLog() {
        th::Log::SetStderrEnabled(true);
        th::Log::SetMinimumLevel(th::LogLevel::Info);
    }
    // A copy's destructor would switch the output back on while the original still needs it off.
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

}  // namespace

LevelPlaytest::LevelPlaytest(const std::string& assetsRoot) : library_(assetsRoot) {
    th::TemplateLibrary::SetDefault(&library_);
    th::Animator::SetAssetsRoot(library_.AssetsRoot());
}

// The body runs before the members are destroyed, so the default pointer is cleared while
// `library_` still exists and never dangles.
LevelPlaytest::~LevelPlaytest() {
    th::TemplateLibrary::SetDefault(nullptr);
}

// The result replaces the earlier template even on failure, so after false there is nothing to
// play.
bool LevelPlaytest::Load(const std::string& sceneFile, const std::string& levelFile,
                         std::vector<std::string>& errors) {
    scene_ = LevelScene::Load(library_, sceneFile, levelFile, errors);
    return static_cast<bool>(scene_);
}

LevelPlaytest::Outcome LevelPlaytest::Play(const PlaytestDriver::Settings& settings, uint32_t seed,
                                           const th::JsonLinesAnalytics& analytics) {
    Outcome outcome;
    game::GameRandom::Seed(seed);
    game::GameState::GameNone();
    {
        // Order matters, as locals are destroyed in reverse: the driver first detaches its input
        // from the scene, then the scene goes while the log is still quiet, and the sink goes
        // last. Whatever the caller needs is therefore copied into `outcome` inside this block.
        th::MemoryLogSink logged;
        QuietLog quiet;
        th::Scene scene;
        scene.MakeActive();
        scene_.Get()->InstantiateRoots(scene);
        PlaytestDriver driver(scene, analytics, settings);
        outcome.report = driver.Run();
        outcome.routeProblem = driver.RouteProblem();
        outcome.levelMissing = driver.LevelMissing();
        for (const th::MemoryLogSink::Entry& e : logged.Entries()) {
            // Anything that is not an error is labelled a warning, which holds because `QuietLog`
            // raised the minimum level to `Warning`.
            outcome.log.push_back((e.level == th::LogLevel::Error ? "error: " : "warning: ") + e.text);
        }
    }
    game::GameState::GameNone();
    return outcome;
}

std::optional<game::LevelRules> LevelPlaytest::ReadRules(std::vector<std::string>& problems) {
    std::optional<game::LevelRules> rules;
    // A fixed seed, so that repeated readings start from the same random draws.
    game::GameRandom::Seed(1);
    game::GameState::GameNone();
    {
        th::MemoryLogSink logged;
        QuietLog quiet;
        th::Scene scene;
        scene.MakeActive();
        scene_.Get()->InstantiateRoots(scene);
        scene.RunFrame(th::Time::kHeadlessFrameTime);
        const game::LevelItem* level = scene.FindFirst<game::LevelItem>();
        if (!level) {
            problems.push_back("the level manager did not load the level");
        } else {
            // A level may have no pin meter: null is then passed on. With several, the first found
            // is used, as in `PlaytestDriver`.
            std::vector<game::MultipleUI*> meters;
            scene.FindAll(meters, true);
            rules =
                game::LevelRules::Read(level->GetNode(), meters.empty() ? nullptr : meters.front(), problems);
        }
    }
    game::GameState::GameNone();
    return rules;
}

}  // namespace app
