/*
 * Plays a run of levels from the saved index by scripted taps and reports on each. Arguments are
 * checked first; then the services, template library and scene are set up, and one frame runs
 * before the loop starts. Each round reads the rules of the level now in the scene, picks a route,
 * has the driver play it and taps the success page, whose move to a new index gives the next round
 * its level. The rounds share one scene and process-wide state (game state, log settings, default
 * library). The settings are committed before the closing progress line reads them back.
 */
#include "app/AutoplayCommand.h"

#include <array>
#include <filesystem>

#include "app/App.h"
#include "app/AppServices.h"
#include "app/PlaytestDriver.h"
#include "app/RouteEnumerator.h"
#include "engine/anim/Animator.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsConfig.h"
#include "engine/platform/Log.h"
#include "engine/platform/Services.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Data.h"
#include "game/core/GameRandom.h"
#include "game/core/GameState.h"
#include "game/core/LevelItem.h"
#include "game/core/LevelManager.h"
#include "game/encounters/MultipleUI.h"
#include "game/ui/UIManager.h"

namespace app {
namespace {

// Routes looked at per level at most; far more than a level is made with.
constexpr size_t kRouteLimit = 20000;
// Game seconds the success page may take to offer its button after a won level.
constexpr double kPageWaitSeconds = 30.0;

// The comma goes before each number but the first, so {2,0,1} gives "2,0,1" and an empty route
// gives "".
std::string Join(const std::vector<int>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
        s += (i ? "," : "") + std::to_string(v[i]);
    }
    return s;
}

/// The level copy the level manager holds now, or null.
const game::LevelItem* CurrentLevel() {
    const game::LevelManager* levels = game::LevelManager::Instance();
    const th::Node* holder = levels ? levels->readLevel.Get() : nullptr;
    return holder ? holder->GetComponentInChildren<game::LevelItem>() : nullptr;
}

/// The winning route with the most soldiers left, by the rules; null when none wins.
const RouteEnumerator::Route* BestRoute(const std::vector<RouteEnumerator::Route>& routes) {
    const RouteEnumerator::Route* best = nullptr;
    for (const RouteEnumerator::Route& r : routes) {
        // The strict comparison keeps the earlier route on a tie: with crowds 12, 15 and 15 the
        // second route is returned. The result points into `routes`, so it is valid only while
        // that vector lives unchanged.
        if (r.prediction.result == game::RulesPredictor::Result::Pass &&
            (!best || r.prediction.crowd > best->prediction.crowd)) {
            best = &r;
        }
    }
    return best;
}

/// Presses the success page's button as a finger would, frame by frame, until the saved level index
/// moves on; false when it does not within the page's wait.
bool PressNext(th::Scene& scene, int32_t indexBefore) {
    th::ScriptedInput input;
    scene.GetInput().SetSource(&input);
    bool advanced = false;
    const double deadline = scene.GetTime().Now() + kPageWaitSeconds;
    // Two limits end the wait. Scene time may run to 31 s past the start, and the count of 30 * 60
    // * 2 = 3600 frames stops the loop even if scene time stands still.
    for (long long frame = 0; !advanced && frame < static_cast<long long>(kPageWaitSeconds * 60.0) * 2 &&
                              scene.GetTime().Now() < deadline + 1.0;
         ++frame) {
        // Looked up afresh on each frame, since the page and its button may appear only some
        // frames after the win.
        const game::UIManager* ui = game::UIManager::Instance();
        const th::Node* page = ui ? ui->passUI.Get() : nullptr;
        th::Node* button = page ? page->Find("Button") : nullptr;
        // One tap every ten frames, starting with the first; a tap that changes nothing is
        // followed by another while the index stays the same.
        if (button && button->ActiveInHierarchy() && frame % 10 == 0) {
            if (th::RectTransform* rect = button->GetComponent<th::RectTransform>()) {
                std::array<glm::vec2, 4> corners;
                rect->GetWorldCorners(corners);
                // Corners 0 and 2 are taken as a diagonal, so their midpoint is the middle of the
                // button.
                const glm::vec2 centre = (corners[0] + corners[2]) * 0.5f;
                input.MoveTo(centre);
                input.Press(centre);
                input.Release();
            }
        }
        scene.RunFrame(th::Time::kHeadlessFrameTime);
        advanced = game::Data::GetCurLevel() != indexBefore;
    }
    // The scene holds a pointer to the local `input`, so it must be cleared before this function
    // returns.
    scene.GetInput().SetSource(nullptr);
    return advanced;
}

/// The progress the save file holds after the last commit, which is what the next run starts from; when
/// play got further than the file (commits failing, a read-only file, memory only) that is said too.
void PrintSavedProgress(const th::SqlitePrefs* save, std::ostream& out) {
    const int32_t level = game::Data::GetCurLevel();
    const int32_t coins = game::Data::GetCoin();
    const std::string reached =
        "play reached level " + std::to_string(level) + ", coins " + std::to_string(coins);
#ifdef __EMSCRIPTEN__
    // The browser build keeps its progress in the page's storage, which the command line never has.
    (void)save;
    out << "saved progress: none (kept in memory only); " << reached << "\n";
#else
    // A read-only file passes this test although it is not written, because its stored values can
    // still be reported below.
    if (save == nullptr || (!save->IsPersistent() && !save->IsReadOnly())) {
        out << "saved progress: none (kept in memory only); " << reached << "\n";
        return;
    }
    // A key the file has never held counts as 0.
    const int32_t savedLevel = save->Stored(game::Data::CurLevelKey()).value_or(0);
    const int32_t savedCoins = save->Stored(game::Data::CoinKey()).value_or(0);
    out << "saved progress: level " << savedLevel << ", coins " << savedCoins;
    if (save->IsReadOnly()) {
        out << " (the file cannot be written; " << reached << ")";
    } else if (save->PendingChanges() > 0) {
        out << " (" << save->PendingChanges() << " changes could not be saved; " << reached << ")";
    }
    out << "\n";
#endif
}

}  // namespace

int RunAutoplayCommand(const CommandLine& cl, std::ostream& out, std::ostream& err) {
    // Stays -1 when the option is absent, as ParseInt accepts nothing below 1; the real default
    // needs the level manager and is filled in once the scene runs.
    long long levelsToPlay = -1;
    if (auto n = cl.Get("--levels"); n && !ParseInt(*n, 1, 1000000, levelsToPlay)) {
        err << "tidehop autoplay: --levels must be a whole number from 1, got '" << *n << "'\n";
        return 2;
    }
    long long seed = 1;
    // The upper limit is the largest 32-bit unsigned value, so the cast given to GameRandom::Seed
    // below loses nothing.
    if (auto s = cl.Get("--seed"); s && !ParseInt(*s, 0, 4294967295LL, seed)) {
        err << "tidehop autoplay: --seed must be a whole number from 0 to 4294967295, got '" << *s << "'\n";
        return 2;
    }
    if (!cl.positional.empty()) {
        err << "tidehop autoplay: takes no file, got '" << cl.positional[0] << "'\n";
        return 2;
    }
    RegisterAllComponents();
    // Declared before the library and the scene, so it outlives both and is still there for the
    // commit and the progress line at the end.
    AppServices services(cl.Get("--data-dir"), AppServices::Default::UserDataDir,
                         AppServices::HeadlessPolicy(cl.Get("--data-dir")));
    if (services.InUseElsewhere()) {
        err << "tidehop autoplay: " << services.InUseMessage() << "\n";
        return 1;
    }
    th::TemplateLibrary library(AssetsRoot(cl.Get("--assets").value_or("")));
    th::TemplateLibrary::SetDefault(&library);
    th::Animator::SetAssetsRoot(library.AssetsRoot());
    // Clears the default library on every way out, the early return below included. Being declared
    // after `library`, it is destroyed first, so the default never points at a dead library.
    struct DefaultLibraryReset {
        ~DefaultLibraryReset() { th::TemplateLibrary::SetDefault(nullptr); }
    } resetLibrary;
    std::vector<std::string> errors;
    th::TemplateRef sceneTemplate;
    // The scene is tried only once the physics settings have loaded; a failure of either leaves
    // `sceneTemplate` empty and its reasons in `errors`.
    if (th::LoadPhysicsConfig(library.AssetsRoot() + "/physics.json", errors)) {
        sceneTemplate = library.LoadScene(library.AssetsRoot() + "/scene.json", errors);
    }
    if (!sceneTemplate) {
        for (const std::string& e : errors) {
            err << e << "\n";
        }
        return 2;
    }

    // Seeded before the scene is instantiated, so random draws made while it starts up follow the
    // chosen seed too.
    game::GameRandom::Seed(static_cast<uint32_t>(seed));
    game::GameState::GameNone();
    int code = 0;
    {
        // This block ends the scene's life before the game state is reset and the settings are
        // committed. The sink is declared ahead of the scene and so outlives it.
        th::MemoryLogSink logged;
        th::Log::SetMinimumLevel(th::LogLevel::Warning);
        th::Log::SetStderrEnabled(false);
        th::Scene scene;
        scene.MakeActive();
        sceneTemplate.Get()->InstantiateRoots(scene);
        scene.RunFrame(th::Time::kHeadlessFrameTime);
        const game::LevelManager* manager = game::LevelManager::Instance();
        if (levelsToPlay < 0) {
            // With 30 regular levels this gives 31, the tutorial being the extra one; without a
            // manager a single round runs, enough to report that no level was loaded.
            levelsToPlay = manager ? 1 + static_cast<long long>(manager->levels.size()) : 1;
        }
        for (long long played = 0; played < levelsToPlay; ++played) {
            // Index and coins are read before play, as both are compared with their values
            // afterwards.
            const int32_t index = game::Data::GetCurLevel();
            const int32_t coinsBefore = game::Data::GetCoin();
            const game::LevelItem* level = CurrentLevel();
            if (!level) {
                out << "level " << index << ": the level manager did not load it\n";
                code = 1;
                break;
            }
            // Copied because the result line is printed after PressNext, when this level may
            // already have been replaced.
            const std::string name = level->GetNode().Name();
            std::vector<game::MultipleUI*> meters;
            scene.FindAll(meters, true);
            std::vector<std::string> problems;
            const game::LevelRules rules =
                game::LevelRules::Read(level->GetNode(), meters.empty() ? nullptr : meters.front(), problems);
            bool truncated = false;
            const std::vector<RouteEnumerator::Route> routes =
                RouteEnumerator::Enumerate(rules, kRouteLimit, truncated);
            const RouteEnumerator::Route* best = BestRoute(routes);
            if (!best) {
                out << "level " << index << " (" << name << "): no route wins by the rules\n";
                code = 1;
                break;
            }
            PlaytestDriver::Settings settings;
            settings.route = best->route;
            settings.pinTapFramesPerUse = best->prediction.pinTapFrames;
            RunReport report;
            {
                // The driver is gone before PressNext puts its own input source on the scene.
                PlaytestDriver driver(scene, services.Analytics(), settings);
                report = driver.Run();
            }
            // The button is pressed only after a pass. A passed level whose page never moves the
            // index on counts as not won, although its line still says Pass.
            const bool won = report.result == "Pass" && PressNext(scene, index);
            out << "level " << index << " (" << name << "): route " << Join(best->route);
            if (!best->pinZones.empty()) {
                out << " pin zones " << Join(best->ZonesFromOne());
            }
            // Coins are counted after the page was pressed, so anything paid out there is
            // included. The 64-bit subtraction cannot overflow, and spending shows as a negative
            // number.
            out << ": " << report.result << (report.loss.empty() ? "" : " (" + report.loss + ")")
                << ", crowd " << report.crowd << " (the rules said " << best->prediction.crowd << "), coins "
                << static_cast<int64_t>(game::Data::GetCoin()) - coinsBefore << "\n";
            if (!won) {
                code = 1;
                break;
            }
            // The copy of the level just left goes at the end of the frame that replaced it.
            scene.RunFrame(th::Time::kHeadlessFrameTime);
        }
        th::Log::SetStderrEnabled(true);
        th::Log::SetMinimumLevel(th::LogLevel::Info);
        // Standard error was silent during play to keep the output to one line per level; of what
        // was gathered, only errors are passed on and warnings are dropped.
        for (const th::MemoryLogSink::Entry& e : logged.Entries()) {
            if (e.level == th::LogLevel::Error) {
                err << "error: " << e.text << "\n";
            }
        }
    }
    game::GameState::GameNone();
    // Must come before the progress line, which reads the stored values and the count of pending
    // changes to tell what really reached the file.
    th::Services::GetPrefs().Commit();
    PrintSavedProgress(services.SaveFile(), out);
    return code;
}

}  // namespace app
