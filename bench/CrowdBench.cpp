#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AllocationCounter.h"
#include "BenchDir.h"
#include "CommandRuns.h"
#include "CrowdLevels.h"
#include "GroundScene.h"
#include "app/App.h"
#include "app/AppServices.h"
#include "app/LevelScene.h"
#include "app/PlaytestDriver.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/time/Time.h"
#include "game/core/GameRandom.h"
#include "game/troops/Footing.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// CPU time of this thread, s: the machine's other work does not count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Percentile(std::vector<double> v, int percent) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * static_cast<size_t>(percent) / 100)];
}

// The shipped carrier with its crowd on a wide static ground (a bare static collider, as a level's plain
// ground or deck is), which is also the crowd's footing; or, with `platform`, on the shipped platform
// template standing on that ground.
struct CrowdScene : bench::GroundScene {
    game::PeopleTroops* troops = nullptr;

    explicit CrowdScene(bool platform = false) {
        th::Node* footing = scene->FindPath("Ground");
        if (platform) {
            footing = Spawn("templates/platform.json", {0, 0.5f, 0});
        }
        if (th::Node* carrier = Spawn("templates/carrier.json", {0, platform ? 0.5f : 0.0f, 0})) {
            troops = carrier->GetComponent<game::PeopleTroops>();
            if (footing) {
                troops->SetFooting(game::Footing::Of(*footing));
            }
        }
        scene->RunFrames(2);
    }
};

// A crowd that has stood still for 3 s: the cost of a frame (every component and the physics step), the
// objects physics holds, heap allocations per frame, and whether one order sets them all walking.
void BM_StillCrowd(benchmark::State& state) {
    CrowdScene crowd;
    if (!crowd.troops) {
        state.SkipWithError("the carrier template did not load");
        return;
    }
    crowd.troops->MultiplePeople(static_cast<int>(state.range(0)));
    crowd.scene->RunFrames(60 * 6);  // spawn, regroup, settle
    crowd.scene->RunFrames(60 * 3);  // standing still
    th::PhysicsWorld& physics = crowd.scene->Service<th::PhysicsWorld>();
    uint64_t allocations = 0;
    double frames = 0.0;
    for (auto _ : state) {
        const uint64_t a = bench::AllocationCount();
        crowd.scene->RunFrame(th::Time::kHeadlessFrameTime);
        allocations += bench::AllocationCount() - a;
        ++frames;
    }
    state.counters["physics_objects"] = physics.ObjectCount();
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    crowd.troops->AssembleToCenter();
    int walking = 0;
    for (const auto& p : crowd.troops->peoples) {
        walking += p->isMove ? 1 : 0;
    }
    state.counters["walking_after_order"] = walking;
}
BENCHMARK(BM_StillCrowd)->Arg(300)->Arg(1000)->Iterations(600)->Unit(benchmark::kMicrosecond);

// Crowds of 300, 1,000 and 2,000 measured side by side, each walking (regrouping on the centre for its
// half second) and standing (settled after the walk): the mean frame in thread CPU time, and the ratios
// 2,000 / 1,000 and 1,000 / 300 (linear cost: 2 and 3.3).
void BM_CrowdScaling(benchmark::State& state) {
    const int sizes[] = {300, 1000, 2000};
    std::vector<std::unique_ptr<CrowdScene>> crowds;
    for (const int n : sizes) {
        crowds.push_back(std::make_unique<CrowdScene>());
        if (!crowds.back()->troops) {
            state.SkipWithError("the carrier template did not load");
            return;
        }
        crowds.back()->troops->MultiplePeople(n);
        if (crowds.back()->troops->GetBaseCount() != n) {
            state.SkipWithError("the crowd limit is below the largest crowd measured");
            return;
        }
        // A large group appears over a few frames: every soldier stands on the ground before timing.
        for (int f = 0;
             f < 60 && crowds.back()->troops->GetFormation().Positions().size() < static_cast<size_t>(n);
             ++f) {
            crowds.back()->scene->RunFrames(1);
        }
    }
    double walk[3] = {0, 0, 0};
    double stand[3] = {0, 0, 0};
    bool settled[3] = {true, true, true};
    int rounds = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < crowds.size(); ++i) {
            CrowdScene& c = *crowds[i];
            c.scene->MakeActive();
            c.troops->AssembleToCenter();
            double t = ThreadSeconds();
            c.scene->RunFrames(30);  // walking for the whole half second
            walk[i] += (ThreadSeconds() - t) / 30.0;
            // The order has ended; the crowd comes to rest (a packed crowd takes a few seconds).
            for (int f = 0; f < 60 * 30 && !c.troops->GetFormation().Settled(); ++f) {
                c.scene->RunFrames(1);
            }
            settled[i] = settled[i] && c.troops->GetFormation().Settled();
            t = ThreadSeconds();
            c.scene->RunFrames(60);
            stand[i] += (ThreadSeconds() - t) / 60.0;
        }
        ++rounds;
    }
    for (size_t i = 0; i < 3; ++i) {
        const std::string n = std::to_string(sizes[i]);
        state.counters["walk_ms_" + n] = walk[i] / rounds * 1e3;
        state.counters["stand_ms_" + n] = stand[i] / rounds * 1e3;
    }
    state.counters["all_came_to_rest"] = settled[0] && settled[1] && settled[2];
    state.counters["walk_2000_over_1000"] = walk[2] / walk[1];
    state.counters["walk_1000_over_300"] = walk[1] / walk[0];
    state.counters["stand_2000_over_1000"] = stand[2] / stand[1];
    state.counters["stand_1000_over_300"] = stand[1] / stand[0];
}
BENCHMARK(BM_CrowdScaling)->Iterations(3)->Unit(benchmark::kMillisecond);

// A crowd of 10 meets a gate multiplying it by 100 on a platform for 1,000, then jumps with all 1,000 to a
// second platform for 1,000, from the shipped templates.
std::string ThousandLevel(const std::string& folder) {
    app::testing::CrowdLevels::Layout layout;
    layout.crowd = 10;
    layout.startCapacity = 30;
    layout.targetCapacity = 1000;
    layout.gate = "Multiply";
    layout.gateValue = 100;
    layout.nextCapacity = 1000;
    return app::testing::CrowdLevels(app::AssetsRoot("")).Write(layout, folder + "/thousand.json");
}

// That level played in the shipped scene through the real driver (route 0, 0): every frame from the start
// tap to the landing's release and 2 s beyond. p95 and worst frame, worst / p95, and the crowd at the end.
void BM_ThousandLandInPlay(benchmark::State& state) {
    bench::BenchDir dir("tidehop-crowd");
    const std::string assets = app::AssetsRoot("");
    const std::string level = ThousandLevel(dir.Path());
    std::vector<double> p95s;
    std::vector<double> worsts;
    int crowdLeft = 0;
    for (auto _ : state) {
        app::RegisterAllComponents();
        app::AppServices services(std::nullopt, app::AppServices::Default::MemoryOnly);
        th::TemplateLibrary library(assets);
        th::TemplateLibrary::SetDefault(&library);
        th::Animator::SetAssetsRoot(library.AssetsRoot());
        std::vector<std::string> errors;
        const th::TemplateRef sceneTemplate =
            app::LevelScene::Load(library, assets + "/scene.json", level, errors);
        if (!sceneTemplate) {
            th::TemplateLibrary::SetDefault(nullptr);
            state.SkipWithError(errors.empty() ? "the level did not load" : errors.front().c_str());
            return;
        }
        game::GameRandom::Seed(1);
        game::GameState::GameNone();
        th::Log::SetStderrEnabled(false);
        std::vector<double> frames;
        frames.reserve(1 << 12);
        {
            th::Scene scene;
            scene.MakeActive();
            sceneTemplate.Get()->InstantiateRoots(scene);
            app::PlaytestDriver::Settings settings;
            settings.route = {0, 0};
            settings.resultWaitSeconds = 2.0;
            settings.maxSeconds = 60.0;
            Clock::time_point last = Clock::now();
            settings.afterFrame = [&](th::Scene&, long long frame) {
                const Clock::time_point now = Clock::now();
                if (frame > 2) {  // the scene's first frames build the level
                    frames.push_back(Seconds(last, now));
                }
                last = now;
            };
            app::PlaytestDriver driver(scene, services.Analytics(), settings);
            const app::RunReport report = driver.Run();
            crowdLeft = report.crowd;
        }
        th::Log::SetStderrEnabled(true);
        game::GameState::GameNone();
        th::TemplateLibrary::SetDefault(nullptr);
        const double p95 = Percentile(frames, 95);
        p95s.push_back(p95);
        worsts.push_back(*std::max_element(frames.begin(), frames.end()));
    }
    const double p95 = Percentile(p95s, 50);
    const double worst = Percentile(worsts, 50);
    state.counters["p95_ms"] = p95 * 1e3;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["worst_over_p95"] = worst / p95;
    state.counters["crowd_at_end"] = crowdLeft;
}
BENCHMARK(BM_ThousandLandInPlay)->Iterations(3)->Unit(benchmark::kMillisecond);

// `tidehop run` of that level, whole (scene and level loading included): game seconds per wall second.
void BM_ThousandRun(benchmark::State& state) {
    bench::BenchDir dir("tidehop-crowd");
    const std::string assets = app::AssetsRoot("");
    const std::vector<std::string> args = {
        "run", ThousandLevel(dir.Path()), "--route", "0,0", "--json", "--assets", assets};
    if (const std::optional<double> frames = bench::SumOverRuns(state, args, "frames")) {
        state.counters["game_s_per_wall_s"] = benchmark::Counter(*frames / 60.0, benchmark::Counter::kIsRate);
    }
}
BENCHMARK(BM_ThousandRun)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A gate grows a crowd of 10 to N on the shipped platform (packing it in layers): the frame in which the
// soldiers appear, and the p95 frame of the 4 s after it.
void BM_GateGrowsTheCrowd(benchmark::State& state) {
    const int target = static_cast<int>(state.range(0));
    std::vector<double> worst;
    std::vector<double> p95s;
    std::vector<double> spawns;
    std::vector<double> creates;
    for (auto _ : state) {
        CrowdScene crowd(true);
        if (!crowd.troops) {
            state.SkipWithError("the carrier template did not load");
            return;
        }
        crowd.scene->RunFrames(60);
        std::vector<double> frames;
        frames.reserve(300);
        double spawn = 0.0;
        for (int f = 0; f < 241; ++f) {
            const Clock::time_point start = Clock::now();
            if (f == 0) {
                // The gate's own frame: the soldiers are made in it.
                crowd.troops->MultiplePeople(target);
                creates.push_back(Seconds(start, Clock::now()));
            }
            crowd.scene->RunFrame(th::Time::kHeadlessFrameTime);
            const double s = Seconds(start, Clock::now());
            (f == 0 ? spawn : frames.emplace_back(s)) = s;
        }
        p95s.push_back(Percentile(frames, 95));
        spawns.push_back(spawn);
        worst.push_back(std::max(spawn, *std::max_element(frames.begin(), frames.end())));
    }
    const double p95 = Percentile(p95s, 50);
    const double w = Percentile(worst, 50);
    state.counters["p95_ms"] = p95 * 1e3;
    state.counters["p95x3_over_16.7ms"] = p95 * 3.0 / (1.0 / 60.0);
    state.counters["worst_ms"] = w * 1e3;
    state.counters["worst_over_p95"] = w / p95;
    state.counters["spawn_frame_ms"] = Percentile(spawns, 50) * 1e3;
    state.counters["creating_ms"] = Percentile(creates, 50) * 1e3;
}
BENCHMARK(BM_GateGrowsTheCrowd)->Arg(1000)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
