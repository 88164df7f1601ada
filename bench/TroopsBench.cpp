/*
 * Measures what one frame of a large fight costs in time and heap allocations. Battle builds the
 * scene and plays the approach to the target in its constructor, before the timed loop begins. The
 * benchmark then steps that same scene, so each measured frame continues from the state the last
 * one left.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/troops/Jump.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"

namespace {

// A crowd of `count` soldiers on the carrier, sent at a target 6 m away and given time to reach it and
// stand fighting, so that the measured frames are steady play: every soldier steps, faces and animates.
struct Battle {
    std::unique_ptr<th::Scene> scene = std::make_unique<th::Scene>();
    // Points into the scene above, so it is valid only while that scene lives.
    game::PeopleTroops* troop = nullptr;

    explicit Battle(int count) {
        th::Layers::Define(1, "People");
        th::Layers::Define(3, "Platform");
        game::Jump::Register();
        std::vector<std::string> errors;
        auto controller = th::AnimatorController::Load(TIDEHOP_BENCH_ASSETS_DIR "/anim/soldier.json", errors);
        scene->MakeActive();
        th::Node* ground = scene->CreateNode("Ground");
        ground->SetTag("Platform");
        ground->SetLayer(3);
        // The box is 1 high and centred at -0.5, which puts its top at y = 0, the height the
        // soldiers are placed at.
        ground->GetTransform().SetPosition(glm::vec3(0, -0.5f, 0));
        ground->AddComponent<th::BoxCollider>()->SetSize(glm::vec3(40, 1, 40));
        th::Node* carrier = scene->CreateNode("Carrier");
        const int side = 20;
        for (int i = 0; i < count; ++i) {
            th::Node* s = scene->CreateNode("Soldier", carrier);
            // Rows of 20, 0.3 apart: soldier 299 lands in column 19 of row 14, at x = 2.7, z =
            // 1.2.
            s->GetTransform().SetPosition(
                glm::vec3(-3.0f + 0.3f * (i % side), 0.0f, -3.0f + 0.3f * (i / side)));
            th::Node* model = scene->CreateNode("Model", s);
            model->AddComponent<th::Animator>()->SetController(controller);
            s->AddComponent<th::Rigidbody>()->SetConstraints(th::RigidbodyConstraints::FreezeRotation);
            auto* capsule = s->AddComponent<th::CapsuleCollider>();
            // A diameter of 0.24 against a spacing of 0.3 leaves neighbours 0.06 apart, so no
            // capsules start out overlapping.
            capsule->SetRadius(0.12f);
            capsule->SetHeight(0.5f);
            capsule->SetCenter(glm::vec3(0, 0.25f, 0));
            s->AddComponent<game::People>();
        }
        troop = carrier->AddComponent<game::PeopleTroops>();
        th::Node* target = scene->CreateNode("Target");
        target->GetTransform().SetPosition(glm::vec3(0, 0, 6));
        scene->RunFrames(2);
        troop->Attack(target);
        scene->RunFrames(300);
    }
};

void BM_SoldiersFighting(benchmark::State& state) {
    Battle battle(static_cast<int>(state.range(0)));
    uint64_t frames = 0;
    // Read after the battle is built, so its setup allocations are not charged to the frames.
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        battle.scene->RunFrame(1.0 / 60.0);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
    state.counters["soldiers"] = static_cast<double>(battle.troop->GetBaseCount());
}
BENCHMARK(BM_SoldiersFighting)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
