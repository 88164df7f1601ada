#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "AllocationCounter.h"
#include "GroundScene.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/encounters/Boss.h"
#include "game/encounters/FightSystem.h"
#include "game/troops/PeopleTroops.h"

namespace {

// A boss fight of the shipped boss and soldier templates: 300 soldiers against a boss with health enough
// to outlast the measurement, so every measured frame is the fight itself (one soldier and one health
// point go every half second).
struct BossFight : bench::GroundScene {
    game::PeopleTroops* troops = nullptr;
    game::Boss* boss = nullptr;

    explicit BossFight(int soldiers) {
        th::Node* bossNode = Spawn("templates/boss.json", {0, 0, 0});
        th::Node* carrier = Spawn("templates/carrier.json", {0, 0, -8});
        if (!bossNode || !carrier) {
            return;
        }
        boss = bossNode->GetComponent<game::Boss>();
        boss->hp = 100000.0f;
        troops = carrier->GetComponent<game::PeopleTroops>();
        scene->RunFrames(2);
        troops->MultiplePeople(soldiers);
        scene->RunFrames(30);
        troops->Attack(&boss->GetNode());
        scene->RunFrames(240);  // the crowd reaches the boss and the exchange is under way
    }
};

// The whole frame (every step but drawing) against the bare physics step measured inside the same run,
// the p95 frame time scaled to a phone about 3x slower than this machine, and heap allocations in the
// frames where no soldier was created or destroyed.
void BM_BossFight(benchmark::State& state) {
    BossFight fight(static_cast<int>(state.range(0)));
    if (!fight.troops) {
        state.SkipWithError("the boss or carrier template did not load");
        return;
    }
    th::PhysicsWorld& physics = fight.scene->Service<th::PhysicsWorld>();
    std::vector<double> frameSeconds;
    frameSeconds.reserve(100000);
    const double bulletBefore = physics.Stats().totalBulletSeconds;
    uint64_t steadyAllocations = 0;
    uint64_t steadyFrames = 0;
    for (auto _ : state) {
        const size_t crowdBefore = fight.troops->peoples.size();
        const uint64_t allocationsBefore = bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        fight.scene->RunFrame(th::Time::kHeadlessFrameTime);
        const auto end = std::chrono::steady_clock::now();
        const uint64_t allocations = bench::AllocationCount() - allocationsBefore;
        frameSeconds.push_back(std::chrono::duration<double>(end - start).count());
        if (fight.troops->peoples.size() == crowdBefore) {
            steadyAllocations += allocations;
            ++steadyFrames;
        }
    }
    const double bullet = physics.Stats().totalBulletSeconds - bulletBefore;
    double total = 0.0;
    for (double s : frameSeconds) {
        total += s;
    }
    std::vector<double> sorted = frameSeconds;
    std::sort(sorted.begin(), sorted.end());
    const double p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    state.counters["frame_over_bullet"] = bullet > 0.0 ? total / bullet : 0.0;
    state.counters["p95_ms"] = p95 * 1e3;
    state.counters["p95x3_over_16.7ms"] = p95 * 3.0 / (1.0 / 60.0);
    state.counters["steady_allocs_per_frame"] =
        steadyFrames ? static_cast<double>(steadyAllocations) / static_cast<double>(steadyFrames) : 0.0;
    state.counters["soldiers_left"] = static_cast<double>(fight.troops->peoples.size());
}
BENCHMARK(BM_BossFight)->Arg(300)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
