/*
 * Measures the time and heap allocations of one frame while the pin meter plays and the time scale
 * is zero. A fixture builds a small scene by hand, moves a carrier into a trigger and runs a few
 * frames so that the meter starts. The benchmark checks that state, warms up, then runs one frame
 * per iteration and checks at the end that the meter still plays. The game state and the stderr
 * log switch outlive the scene, so the fixture's destructor sets them again.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "engine/core/Scene.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/control/Player.h"
#include "game/core/GameState.h"
#include "game/encounters/MultipleAddByUI.h"
#include "game/encounters/MultipleUI.h"
#include "game/troops/PeopleTroops.h"
#include "game/ui/UIManager.h"

namespace {

// The UI canvas with the meter (pin, strip of four labels), a carrier and a meter trigger; the carrier
// has entered, so the world stands frozen and the pin sweeps while the trigger waits for the tap.
struct FrozenMeter {
    std::unique_ptr<th::Scene> scene = std::make_unique<th::Scene>();
    th::ScriptedInput input;
    game::MultipleUI* meter = nullptr;

    FrozenMeter() {
        th::Log::SetStderrEnabled(false);  // the scene set-up is partial: the UI manager logs what it lacks
        game::GameState::GameNone();
        scene->MakeActive();
        scene->GetInput().SetSource(&input);

        th::Node* canvas = scene->CreateNode("Canvas");
        // Inactive until the meter's marks and the UI manager's pointer to it are set, so
        // activation finds them in place.
        canvas->SetActive(false);
        canvas->AddComponent<th::RectTransform>();
        canvas->AddComponent<th::Canvas>();
        th::Node* meterNode = UiNode("PinMeter", canvas, {520.0f, 200.0f});
        meterNode->SetActive(false);
        th::Node* strip = UiNode("sliderArea", meterNode, {420.0f, 60.0f});
        for (int i = 0; i < 4; ++i) {
            UiNode("Zone" + std::to_string(i + 1), strip, {100.0f, 60.0f})->AddComponent<th::Text>();
        }
        UiNode("pin", meterNode, {8.0f, 80.0f})->AddComponent<th::Image>();
        meter = meterNode->AddComponent<game::MultipleUI>();
        // One ascending mark per label; the first, -210, is minus half the strip's width of 420.
        meter->separationMarkValues = {-210, -100, 0, 100};
        canvas->AddComponent<game::UIManager>()->multipleUi = meter;
        canvas->SetActive(true);

        th::Node* carrier = scene->CreateNode("Carrier");
        carrier->SetTag("Player");
        carrier->SetActive(false);
        carrier->AddComponent<th::Rigidbody>()->SetKinematic(true);
        carrier->AddComponent<th::SphereCollider>()->SetRadius(0.3f);
        carrier->AddComponent<game::Player>();
        carrier->AddComponent<game::PeopleTroops>();
        carrier->SetActive(true);

        th::Node* trigger = scene->CreateNode("PinTrigger");
        trigger->GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
        auto* box = trigger->AddComponent<th::BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(glm::vec3(2.0f));
        trigger->AddComponent<game::MultipleAddByUI>();

        // These frames run with the carrier still away from the trigger at z = 5, so the move that
        // follows is a real entry.
        scene->RunFrames(2);
        carrier->GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
        scene->RunFrames(3);
    }
    ~FrozenMeter() {
        // Members are destroyed in reverse order, which would end the input before the scene that
        // holds a pointer to it; resetting the scene here prevents that.
        scene.reset();
        game::GameState::GameNone();
        th::Log::SetStderrEnabled(true);
    }

    th::Node* UiNode(const std::string& name, th::Node* parent, glm::vec2 size) {
        th::Node* n = scene->CreateNode(name, parent);
        n->AddComponent<th::RectTransform>()->sizeDelta = size;
        return n;
    }
};

void BM_PinSweepingWhileFrozen(benchmark::State& state) {
    FrozenMeter world;
    if (!world.meter->IsPlay() || world.scene->GetTime().TimeScale() != 0.0) {
        state.SkipWithError("the carrier did not start the meter");
        return;
    }
    // Past a full sweep first, so that every turn and lazily grown list has been seen once.
    world.scene->RunFrames(240);
    uint64_t frames = 0;
    // Read after the warm-up, so its allocations stay out of the count.
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        world.scene->RunFrame(1.0 / 60.0);
        ++frames;
    }
    // An average over the loop: 30 allocations in 60 frames give 0.5.
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
    // Had the meter stopped midway, the average would mix in frames without a sweep, so the run is
    // reported as an error.
    if (!world.meter->IsPlay()) {
        state.SkipWithError("the meter stopped during the measurement");
    }
}
BENCHMARK(BM_PinSweepingWhileFrozen);

}  // namespace

BENCHMARK_MAIN();
