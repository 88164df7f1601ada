/*
 * Measures heap allocations per frame while a tutorial hand shows and hides itself. Two templates
 * held as text, one for the hand and one for a small level, are loaded into a scene that is then
 * stepped one frame at a time. Each frame's allocation count is the counter's difference around
 * that step, and the hand's visibility before and after decides which of three totals receives it.
 * The totals become averages once the loop ends.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/EngineComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/platform/Log.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/Services.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "game/GameComponents.h"
#include "game/control/Guide.h"
#include "game/control/GuideUI.h"
#include "game/control/Player.h"
#include "game/core/LevelManager.h"
#include "game/ui/UIManager.h"

namespace {

// References starting with "@" are paths through the children below, such as "@Center/Hand" for
// Hand inside Center, so renaming a child means changing its reference too.
constexpr const char* kHand = R"({"name": "GuideHand", "components": [
    {"type": "RectTransform", "sizeDelta": [0, 0], "anchoredPosition": [0, -150]},
    {"type": "GuideUI", "centerTran": "@Center", "hand": "@Center/Hand", "downPosTran": "@DownPos",
     "imgDownLine": "@DownLine", "imgSliderLine": "@SliderLine"}],
  "children": [
    {"name": "DownLine", "components": [{"type": "RectTransform"}, {"type": "Image", "raycastTarget": false}]},
    {"name": "SliderLine", "components": [{"type": "RectTransform"}, {"type": "Image", "raycastTarget": false}]},
    {"name": "DownPos", "components": [{"type": "RectTransform", "anchoredPosition": [0, -160]}]},
    {"name": "Center", "components": [{"type": "RectTransform", "sizeDelta": [0, 0]}],
     "children": [{"name": "Hand", "components": [{"type": "RectTransform"},
                                                 {"type": "Image", "raycastTarget": false}]}]}]})";

// The tutorial's first two stops: the carrier on Start, its neighbours P1A and P1B ahead left and right.
constexpr const char* kLevel = R"({"name": "Guide",
  "components": [{"type": "Guide", "_player": "@Carrier",
                  "_list": [{"curPlatform": "@Start", "nextAngle": -23.63}]}],
  "children": [
    {"name": "Start", "tag": "Platform", "layer": "Platform", "position": [0, 2, 0], "scale": [2.5, 1, 2.5],
     "components": [{"type": "Platform", "maxVolume": 20, "_platforms": ["@P1A", "@P1B"]},
                    {"type": "BoxCollider"}, {"type": "Highlight"}]},
    {"name": "P1A", "tag": "Platform", "layer": "Platform", "position": [-3.5, 2, 8], "scale": [2.5, 1, 2.5],
     "components": [{"type": "Platform", "maxVolume": 20}, {"type": "BoxCollider"}, {"type": "Highlight"}]},
    {"name": "P1B", "tag": "Platform", "layer": "Platform", "position": [3.5, 2, 8], "scale": [2.5, 1, 2.5],
     "components": [{"type": "Platform", "maxVolume": 20}, {"type": "BoxCollider"}, {"type": "Highlight"}]},
    {"name": "Carrier", "tag": "Player", "position": [0, 2, 0],
     "components": [{"type": "PeopleTroops"}, {"type": "Player", "pointer": "@Carrier/Pointer"},
                    {"type": "Rigidbody", "isKinematic": true},
                    {"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.5, 0.5]}],
     "children": [{"name": "Pointer", "position": [0, 0.1, 0],
                   "components": [{"type": "Pointer"}, {"type": "ShootPoint"}]}]}]})";

// Members are destroyed in reverse order, so the scene goes before the library, registry and prefs
// declared above it. Keep that order when adding fields. The two raw pointers refer to components
// owned by the scene's nodes.
struct GuideScene {
    th::MemoryPrefs prefs;
    th::ComponentRegistry registry;
    std::unique_ptr<th::TemplateLibrary> library;
    std::unique_ptr<th::Scene> scene = std::make_unique<th::Scene>();
    game::GuideUI* hand = nullptr;
    game::Guide* guide = nullptr;

    GuideScene() {
        th::Log::SetStderrEnabled(false);
        th::Services::SetPrefs(&prefs);
        th::Screen::SetSize(750, 1334);
        // The level text names "Platform" as a layer, so the names are defined before it is
        // loaded.
        th::Layers::Define(1, "People");
        th::Layers::Define(2, "Water");
        th::Layers::Define(3, "Platform");
        th::RegisterEngineComponents(registry);
        game::RegisterGameComponents(registry);
        // Both templates come from the string constants through LoadText, so the root folder need
        // not exist.
        library = std::make_unique<th::TemplateLibrary>("/nonexistent", registry);
        scene->MakeActive();

        th::Node* water = scene->CreateNode("Water");
        scene->CreateNode("LevelManager")->AddComponent<game::LevelManager>()->waterHorizontalLine = water;
        th::Node* canvas = scene->CreateNode("Canvas");
        // The canvas stays inactive until the hand has been created under it and stored in
        // guideUi, so it is not switched on with its UI manager half wired.
        canvas->SetActive(false);
        canvas->AddComponent<th::RectTransform>();
        canvas->AddComponent<th::Canvas>();
        canvas->AddComponent<th::GraphicRaycaster>();
        auto* ui = canvas->AddComponent<game::UIManager>();
        scene->CreateNode("EventSystem", canvas)->AddComponent<th::EventSystem>();
        hand = Load("hand.json", kHand).Instantiate(*scene, canvas)->GetComponent<game::GuideUI>();
        ui->guideUi = hand;
        canvas->SetActive(true);
        // Comes last, once the hand and its UI manager are in place. In the level text P1A lies
        // 3.5 to the left and 8 ahead of Start, and atan(3.5 / 8) is about 23.63 degrees, the size
        // of its nextAngle.
        guide = Load("guide.json", kLevel).Instantiate(*scene)->GetComponent<game::Guide>();
    }

    th::TemplateRef Load(const std::string& name, const char* text) {
        std::vector<std::string> errors;
        th::TemplateRef t = library->LoadText(name, text, false, errors);
        if (!t) {
            // The constructor silenced stderr, so it is turned back on for the error to be seen.
            th::Log::SetStderrEnabled(true);
            th::Log::Error("GuideBench: " + (errors.empty() ? name : errors.front()));
        }
        return t;
    }

    // Both the GuideUI's own node and the hand node inside it must be active. These are the nodes'
    // own flags, so the canvas above them is not consulted.
    bool HandShown() const { return hand->GetNode().ActiveSelf() && hand->hand->GetNode().ActiveSelf(); }
};

// Steady idle play on the tutorial level, where the hand demonstrates every 3 s: allocations per frame
// while the hand moves, per demonstration (the frame that starts it makes its timeline), and per idle
// frame of the countdown.
void BM_GuideDemonstrating(benchmark::State& state) {
    GuideScene level;
    // 240 frames at 1/60 s are 4 s, longer than the 3 s countdown.
    level.scene->RunFrames(240);  // landed, and past the first demonstration's start
    uint64_t demoFrames = 0, demoAllocs = 0, idleFrames = 0, idleAllocs = 0, starts = 0, startAllocs = 0;
    // Starts from the real state, so a hand already showing is not counted as a new demonstration
    // in the first measured frame.
    bool shown = level.HandShown();
    for (auto _ : state) {
        const uint64_t before = bench::AllocationCount();
        level.scene->RunFrame(1.0 / 60.0);
        const uint64_t made = bench::AllocationCount() - before;
        const bool now = level.HandShown();
        // Only the change from hidden to shown is a start. From shown, the frames shown, hidden,
        // hidden, shown, shown count as demo, idle, idle, start, demo, so the frame that hides the
        // hand is idle.
        if (now && !shown) {
            ++starts;
            startAllocs += made;
        } else if (now) {
            ++demoFrames;
            demoAllocs += made;
        } else {
            ++idleFrames;
            idleAllocs += made;
        }
        shown = now;
    }
    // Gives 0 instead of dividing by zero when a kind of frame did not occur. A 0 for
    // allocs_per_demonstration therefore means something only if the demonstrations counter is
    // above 0.
    const auto per = [](uint64_t allocs, uint64_t n) { return n ? static_cast<double>(allocs) / n : 0.0; };
    state.counters["allocs_per_demo_frame"] = per(demoAllocs, demoFrames);
    state.counters["allocs_per_demonstration"] = per(startAllocs, starts);
    state.counters["allocs_per_idle_frame"] = per(idleAllocs, idleFrames);
    state.counters["demonstrations"] = static_cast<double>(starts);
}
// The fixed count makes each run cover the same stretch of play: 6000 frames at 1/60 s are 100 s,
// room for several demonstrations to average over.
BENCHMARK(BM_GuideDemonstrating)->Iterations(6000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
