#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

#include "AllocationCounter.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

// Bullet allocates through its own hook, not operator new; count those too.
std::atomic<uint64_t> g_bulletAllocations{0};
void* CountedBulletAlloc(size_t size) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void BulletFree(void* p) {
    std::free(p);
}
const bool g_bulletHooked = [] {
    btAlignedAllocSetCustom(CountedBulletAlloc, BulletFree);
    return true;
}();

uint64_t Allocations() {
    return bench::AllocationCount() + g_bulletAllocations.load(std::memory_order_relaxed);
}

// Counts what enters and leaves a zone, so that the zone's trigger pairs are tracked.
class ZoneCounter : public th::Component {
public:
    int inside = 0;
    void OnTriggerEnter(th::Collider&) override { ++inside; }
    void OnTriggerExit(th::Collider&) override { --inside; }
};

// A soldier walking toward the middle of the platform: sets its velocity every fixed step.
class Walker : public th::Component {
public:
    th::Rigidbody* body = nullptr;
    void Start() override { body = GetComponent<th::Rigidbody>(); }
    void FixedUpdate() override {
        glm::vec3 to = -GetTransform().Position();
        to.y = 0.0f;
        const float d = glm::length(to);
        const glm::vec3 walk = d > 1e-3f ? to / d * 3.0f * std::min(1.0f, d) : glm::vec3(0.0f);
        body->SetVelocity(glm::vec3(walk.x, body->Velocity().y, walk.z));
    }
};

// `count` capsule soldiers (radius 0.3 m, 1.8 m tall, upright) on a 40 x 40 m platform, walked together
// for `warmSteps` fixed steps so that the crowd is packed and Bullet's pools and arrays have grown.
struct Crowd {
    std::unique_ptr<th::Scene> scene = std::make_unique<th::Scene>();
    th::PhysicsWorld* world = nullptr;

    Crowd(int count, int warmSteps, bool zone = false) {
        (void)g_bulletHooked;
        th::Node* platform = scene->CreateNode("Platform");
        platform->GetTransform().SetLocalPosition(glm::vec3(0, -0.5f, 0));
        platform->AddComponent<th::BoxCollider>()->SetSize(glm::vec3(40, 1, 40));
        if (zone) {
            // A trigger over the whole platform: every soldier is in one tracked pair each step.
            th::Node* z = scene->CreateNode("Zone");
            z->GetTransform().SetLocalPosition(glm::vec3(0, 1, 0));
            auto* box = z->AddComponent<th::BoxCollider>();
            box->SetSize(glm::vec3(40, 2, 40));
            box->SetTrigger(true);
            z->AddComponent<ZoneCounter>();
        }
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        for (int i = 0; i < count; ++i) {
            th::Node* s = scene->CreateNode("Soldier");
            s->GetTransform().SetLocalPosition(glm::vec3((i % side - 0.5f * (side - 1)) * 1.0f, 0.91f,
                                                         (i / side - 0.5f * (side - 1)) * 1.0f));
            auto* capsule = s->AddComponent<th::CapsuleCollider>();
            capsule->SetRadius(0.3f);
            capsule->SetHeight(1.8f);
            s->AddComponent<th::Rigidbody>()->SetConstraints(th::RigidbodyConstraints::FreezeRotation);
            s->AddComponent<Walker>();
        }
        world = &scene->Service<th::PhysicsWorld>();
        Step(warmSteps);
    }
    // Frames of exactly one fixed step each.
    void Step(int steps) {
        for (int i = 0; i < steps; ++i) {
            scene->RunFrame(th::PhysicsWorld::kFixedStep);
        }
    }
};

// The whole fixed step (walkers setting velocities, transform sync, Bullet, write-back, trigger diffing)
// against the part inside Bullet's stepSimulation, and heap allocations per steady-state step. With
// zone:1 a trigger covering the platform reports to a listener, so every soldier's pair is diffed.
void BM_CrowdStep(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)), 600, state.range(1) != 0);
    const th::PhysicsWorld::StepStats before = crowd.world->Stats();
    uint64_t allocations = 0;
    double frameSeconds = 0.0;
    for (auto _ : state) {
        // Counted around the frame only: the benchmark loop itself allocates now and then.
        const uint64_t allocsBefore = Allocations();
        const auto start = std::chrono::steady_clock::now();
        crowd.scene->RunFrame(th::PhysicsWorld::kFixedStep);
        frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += Allocations() - allocsBefore;
    }
    const th::PhysicsWorld::StepStats& after = crowd.world->Stats();
    const double steps = static_cast<double>(after.steps - before.steps);
    const double bullet = after.totalBulletSeconds - before.totalBulletSeconds;
    state.counters["steps_per_frame"] = steps / static_cast<double>(state.iterations());
    state.counters["bullet_us"] = 1e6 * bullet / steps;
    state.counters["whole_us"] = 1e6 * frameSeconds / steps;
    state.counters["whole_over_bullet"] = frameSeconds / bullet;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
    state.counters["manifolds"] = after.lastManifolds;
    state.counters["contacts"] = after.lastContacts;
}
BENCHMARK(BM_CrowdStep)
    ->ArgNames({"soldiers", "zone"})
    ->Args({250, 0})
    ->Args({300, 0})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Unit(benchmark::kMicrosecond);

// Step time at 500 soldiers over step time at 250, measured side by side.
void BM_CrowdScaling(benchmark::State& state) {
    Crowd small(250, 400);
    Crowd large(500, 400);
    double smallSeconds = 0.0;
    double largeSeconds = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        small.Step(1);
        auto t1 = std::chrono::steady_clock::now();
        large.Step(1);
        auto t2 = std::chrono::steady_clock::now();
        smallSeconds += std::chrono::duration<double>(t1 - t0).count();
        largeSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["step500_over_step250"] = largeSeconds / smallSeconds;
}
BENCHMARK(BM_CrowdScaling)->Unit(benchmark::kMicrosecond);

Crowd& PackedCrowd() {
    static Crowd crowd(500, 400);
    return crowd;
}

void BM_OverlapSphere(benchmark::State& state) {
    Crowd& crowd = PackedCrowd();
    const float radius = static_cast<float>(state.range(0)) / 10.0f;
    std::vector<th::Collider*> found;
    found.reserve(1024);
    crowd.world->OverlapSphere(glm::vec3(0.5f, 0.9f, 0.5f), radius, 0xffffffffu, found);
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t allocsBefore = Allocations();
        crowd.world->OverlapSphere(glm::vec3(0.5f, 0.9f, 0.5f), radius, 0xffffffffu, found);
        allocations += Allocations() - allocsBefore;
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = static_cast<double>(found.size());
    state.counters["allocs_per_query"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere)->Arg(5)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_RaycastAllDown(benchmark::State& state) {
    Crowd& crowd = PackedCrowd();
    std::vector<th::RaycastHit> hits;
    hits.reserve(64);
    crowd.world->RaycastAll(glm::vec3(0.1f, 10, 0.1f), glm::vec3(0, -1, 0), 20.0f, 0xffffffffu, hits);
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t allocsBefore = Allocations();
        crowd.world->RaycastAll(glm::vec3(0.1f, 10, 0.1f), glm::vec3(0, -1, 0), 20.0f, 0xffffffffu, hits);
        allocations += Allocations() - allocsBefore;
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
    state.counters["allocs_per_query"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAllDown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
