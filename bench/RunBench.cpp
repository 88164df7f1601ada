#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "AllocationCounter.h"
#include "BenchDir.h"
#include "CommandRuns.h"
#include "app/App.h"
#include "app/LevelScene.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/input/Key.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/Log.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/RecordingVibrationBridge.h"
#include "engine/platform/Services.h"
#include "engine/render/Screen.h"
#include "game/control/Player.h"
#include "game/core/GameState.h"
#include "game/encounters/Boss.h"
#include "game/encounters/FightSystem.h"
#include "game/services/DevKeys.h"

namespace {

// `tidehop run` of the longest shipped level on its winning route, whole (scene and level loading
// included): game seconds simulated per wall second.
void BM_RunLongestLevel(benchmark::State& state) {
    const std::string assets = TIDEHOP_BENCH_ASSETS_DIR;
    const std::vector<std::string> args = {
        "run", assets + "/levels/level3.json", "--route", "0,0,0,0", "--json", "--assets", assets};
    if (const std::optional<double> frames = bench::SumOverRuns(state, args, "frames")) {
        state.counters["game_s_per_wall_s"] = benchmark::Counter(*frames / 60.0, benchmark::Counter::kIsRate);
    }
}
BENCHMARK(BM_RunLongestLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

// Memory-only platform services and the assets' template library, installed for one benchmark and
// removed whichever way it ends.
class PlayServices {
public:
    explicit PlayServices(const std::string& assets) : library_(assets) {
        th::Services::SetPrefs(&prefs_);
        th::Services::SetAnalytics(&analytics_);
        th::Services::SetVibrationBridge(&vibration_);
        th::TemplateLibrary::SetDefault(&library_);
        th::Animator::SetAssetsRoot(assets);
        th::Log::SetStderrEnabled(false);  // every press logs its haptic pulse
        game::GameState::GameNone();
    }
    ~PlayServices() {
        game::GameState::GameNone();
        th::Log::SetStderrEnabled(true);
        th::TemplateLibrary::SetDefault(nullptr);
        th::Services::SetVibrationBridge(nullptr);
        th::Services::SetAnalytics(nullptr);
        th::Services::SetPrefs(nullptr);
    }
    PlayServices(const PlayServices&) = delete;
    PlayServices& operator=(const PlayServices&) = delete;
    th::TemplateLibrary& Library() { return library_; }

private:
    th::MemoryPrefs prefs_;
    th::JsonLinesAnalytics analytics_;
    th::RecordingVibrationBridge vibration_;
    th::TemplateLibrary library_;
};

// Steady play in the shipped scene: the crowd of the longest level stands on its start platform and the
// finger holds a press and sweeps the aim arrow across both neighbours' windows, one step a frame (the
// arrow turns, the dots move, the highlights switch). Nobody is created or destroyed in these frames.
// Time per frame, and heap allocations per frame (goal 0).
void BM_SteadyAimingFrame(benchmark::State& state) {
    const std::string assets = TIDEHOP_BENCH_ASSETS_DIR;
    app::RegisterAllComponents();
    PlayServices services(assets);
    std::vector<std::string> errors;
    const th::TemplateRef sceneTemplate = app::LevelScene::Load(services.Library(), assets + "/scene.json",
                                                                assets + "/levels/level3.json", errors);
    if (!sceneTemplate) {
        state.SkipWithError(errors.empty() ? "scene did not load" : errors.front().c_str());
        return;
    }
    {
        th::ScriptedInput input;  // outlives the scene that reads it
        th::Scene scene;
        scene.MakeActive();
        sceneTemplate.Get()->InstantiateRoots(scene);
        scene.GetInput().SetSource(&input);
        const glm::vec2 centre = th::Screen::Size() * 0.5f;
        scene.RunFrames(2);
        input.Press(centre);  // the guide page
        input.Release();
        scene.RunFrames(240);  // landed, released, regrouped, the platforms settled
        game::Player* player = scene.FindFirst<game::Player>();
        if (!player || !player->isCanOperated || !game::GameState::IsStateStart()) {
            state.SkipWithError("the level did not reach steady play");
            return;
        }
        input.Press(centre);
        scene.RunFrames(1);
        int step = 0;
        const auto sweep = [&] {
            // Drags 100 px at headings from -60 to +60 degrees and back, 2 degrees a frame.
            const int phase = step++ % 120;
            const float heading =
                glm::radians(static_cast<float>(phase < 60 ? phase * 2 - 60 : 180 - phase * 2));
            input.MoveTo(centre + glm::vec2(-std::sin(heading), -std::cos(heading)) * 100.0f);
            scene.RunFrame(th::Time::kHeadlessFrameTime);
        };
        for (int i = 0; i < 240; ++i) {
            sweep();  // every scratch buffer at its final size
        }
        const uint64_t before = bench::AllocationCount();
        int64_t frames = 0;
        for (auto _ : state) {
            sweep();
            ++frames;
        }
        const uint64_t allocations = bench::AllocationCount() - before;
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    }
}
BENCHMARK(BM_SteadyAimingFrame)->Unit(benchmark::kMicrosecond);

// The guide level rebuilt for a long boss fight: the carrier stands on the boss platform with `crowd`
// soldiers in rings around it (its own and copies of them), and the boss has health enough to outlast the
// measurement.
std::string BossFightLevel(const std::string& assets, const std::string& folder, int crowd) {
    std::ifstream levelIn(assets + "/levels/guide.json");
    nlohmann::json level = nlohmann::json::parse(levelIn);
    std::ifstream carrierIn(assets + "/templates/carrier.json");
    const nlohmann::json carrier = nlohmann::json::parse(carrierIn);
    nlohmann::json soldier;
    int own = 0;
    for (const nlohmann::json& c : carrier["children"]) {
        if (c.value("tag", "") == "People") {
            soldier = c;
            ++own;
        }
    }
    for (nlohmann::json& child : level["children"]) {
        const std::string templ = child.value("template", "");
        if (templ == "templates/boss_platform.json") {
            child["overrides"]["Boss"]["Boss"]["hp"] = 100000;
        }
        if (templ != "templates/carrier.json") {
            continue;
        }
        child["position"] = {0, 1.05, 22};
        nlohmann::json extra = nlohmann::json::array();
        int placed = 0;
        for (float r = 0.35f; placed < crowd; r += 0.35f) {
            const int ring = std::max(6, static_cast<int>(2.0f * 3.14159f * r / 0.33f));
            for (int i = 0; i < ring && placed < crowd; ++i, ++placed) {
                const float a = 2.0f * 3.14159f * static_cast<float>(i) / static_cast<float>(ring);
                const nlohmann::json spot = {r * std::sin(a), 0.02f, r * std::cos(a)};
                if (placed < own) {
                    child["overrides"]["Soldier" + std::to_string(placed + 1)]["position"] = spot;
                    continue;
                }
                soldier["name"] = "Extra" + std::to_string(placed + 1);
                soldier["position"] = spot;
                extra.push_back(soldier);
            }
        }
        child["children"] = extra;
    }
    const std::string file = folder + "/bossfight.json";
    std::ofstream(file) << level.dump();
    return file;
}

// A boss fight with 300 soldiers in the shipped scene: the crowd runs at the boss, which takes one soldier
// every half second. Reports the frame's cost (every step; nothing is drawn headless) over the bare Bullet
// step of the same frames, and the 95th percentile frame time x 3 (a mid-range phone) over 16.7 ms.
void BM_BossFight(benchmark::State& state) {
    const std::string assets = TIDEHOP_BENCH_ASSETS_DIR;
    const int crowd = static_cast<int>(state.range(0));
    app::RegisterAllComponents();
    PlayServices services(assets);
    const bench::BenchDir dir("tidehop-bossfight");
    if (dir.Path().empty()) {
        state.SkipWithError("no temporary folder for the level");
        return;
    }
    const std::string levelFile = BossFightLevel(assets, dir.Path(), crowd);
    std::vector<std::string> errors;
    const th::TemplateRef sceneTemplate =
        app::LevelScene::Load(services.Library(), assets + "/scene.json", levelFile, errors);
    if (!sceneTemplate) {
        state.SkipWithError(errors.empty() ? "scene did not load" : errors.front().c_str());
        return;
    }
    th::ScriptedInput input;
    th::Scene scene;
    scene.MakeActive();
    sceneTemplate.Get()->InstantiateRoots(scene);
    scene.GetInput().SetSource(&input);
    scene.RunFrames(2);
    input.Press(th::Screen::Size() * 0.5f);  // the guide page
    input.Release();
    scene.RunFrames(30);              // the carrier stands on the boss platform
    game::DevKeys::SetEnabled(true);  // Q, a development key, starts the attack from where the crowd stands
    input.TapKey(th::Key::Q);
    scene.RunFrames(120);  // the crowd has reached the boss and the fight runs
    const game::Boss* boss = scene.FindFirst<game::Boss>();
    if (!boss || !boss->isAttack) {
        state.SkipWithError("the boss fight did not start");
        return;
    }
    th::PhysicsWorld& physics = scene.Service<th::PhysicsWorld>();
    const double bulletBefore = physics.Stats().totalBulletSeconds;
    std::vector<double> frameSeconds;
    frameSeconds.reserve(1 << 16);
    double total = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        scene.RunFrame(th::Time::kHeadlessFrameTime);
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        total += dt;
        if (frameSeconds.size() < frameSeconds.capacity()) {
            frameSeconds.push_back(dt);
        }
    }
    const double bullet = physics.Stats().totalBulletSeconds - bulletBefore;
    std::sort(frameSeconds.begin(), frameSeconds.end());
    const double p95 = frameSeconds.empty() ? 0.0 : frameSeconds[frameSeconds.size() * 95 / 100];
    state.counters["frame_over_bullet"] = bullet > 0.0 ? total / bullet : 0.0;
    state.counters["p95_ms"] = p95 * 1e3;
    state.counters["p95x3_over_16.7ms"] = p95 * 3.0 / (1.0 / 60.0);
    state.counters["soldiers_left"] = static_cast<double>(game::FightSystem::Instance()->PeopleCount());
    scene.GetInput().SetSource(nullptr);
    game::DevKeys::SetEnabled(false);
}
BENCHMARK(BM_BossFight)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
