#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "AllocationCounter.h"
#include "GroundScene.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The shipped carrier with its crowd on a wide static ground (a bare static collider, as a level's plain
// ground or deck is).
struct CrowdScene : bench::GroundScene {
    game::PeopleTroops* troops = nullptr;

    CrowdScene() {
        if (th::Node* carrier = Spawn("templates/carrier.json", {0, 0, 0})) {
            troops = carrier->GetComponent<game::PeopleTroops>();
        }
        scene->RunFrames(2);
    }

    int Sleeping() const {
        int n = 0;
        for (const auto& p : troops->peoples) {
            const th::Rigidbody* body = p->Body();
            n += body && body->IsSleeping();
        }
        return n;
    }
};

// A crowd that has stood still for 3 s: the cost of a fixed step (every FixedUpdate and the physics step)
// and of Bullet's own step, how many soldiers sleep, and whether one order wakes them all at once.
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
    const uint64_t stepsBefore = physics.Stats().steps;
    const double stepBefore = physics.Stats().totalStepSeconds;
    const double bulletBefore = physics.Stats().totalBulletSeconds;
    uint64_t allocations = 0;
    double frames = 0.0;
    for (auto _ : state) {
        const uint64_t a = bench::AllocationCount();
        crowd.scene->RunFrame(th::Time::kHeadlessFrameTime);
        allocations += bench::AllocationCount() - a;
        ++frames;
    }
    const double steps = static_cast<double>(physics.Stats().steps - stepsBefore);
    state.counters["fixed_step_ms"] = (physics.Stats().totalStepSeconds - stepBefore) / steps * 1e3;
    state.counters["bullet_step_ms"] = (physics.Stats().totalBulletSeconds - bulletBefore) / steps * 1e3;
    state.counters["sleeping"] = crowd.Sleeping();
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    crowd.troops->AssembleToCenter();
    crowd.scene->RunFrames(2);
    state.counters["sleeping_after_order"] = crowd.Sleeping();
}
BENCHMARK(BM_StillCrowd)->Arg(300)->Iterations(300)->Unit(benchmark::kMicrosecond);

// A gate grows a crowd of 10 to N in play: the frame in which the soldiers appear, and the p95 frame of
// the 4 s after it, scaled to a phone about 3x slower than this machine.
void BM_GateGrowsTheCrowd(benchmark::State& state) {
    const int target = static_cast<int>(state.range(0));
    std::vector<double> worst;
    std::vector<double> p95s;
    // As in the window, whose physics pools hold the largest crowds' contacts.
    const int pool = th::PhysicsWorld::PoolSize();
    th::PhysicsWorld::SetPoolSize(6144);
    for (auto _ : state) {
        CrowdScene crowd;
        if (!crowd.troops) {
            state.SkipWithError("the carrier template did not load");
            return;
        }
        crowd.scene->RunFrames(60);
        std::vector<double> frames;
        frames.reserve(300);
        double spawn = 0.0;
        for (int f = 0; f < 241; ++f) {
            if (f == 0) {
                crowd.troops->MultiplePeople(target);
            }
            const Clock::time_point start = Clock::now();
            crowd.scene->RunFrame(th::Time::kHeadlessFrameTime);
            const double s = Seconds(start, Clock::now());
            (f == 0 ? spawn : frames.emplace_back(s)) = s;
        }
        std::sort(frames.begin(), frames.end());
        const double p95 = frames[frames.size() * 95 / 100];
        worst.push_back(std::max(spawn, frames.back()));
        p95s.push_back(p95);
    }
    th::PhysicsWorld::SetPoolSize(pool);
    std::sort(worst.begin(), worst.end());
    std::sort(p95s.begin(), p95s.end());
    const double p95 = p95s[p95s.size() / 2];
    const double w = worst[worst.size() / 2];
    state.counters["p95_ms"] = p95 * 1e3;
    state.counters["p95x3_over_16.7ms"] = p95 * 3.0 / (1.0 / 60.0);
    state.counters["worst_ms"] = w * 1e3;
    state.counters["worst_over_p95"] = w / p95;
}
BENCHMARK(BM_GateGrowsTheCrowd)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
