#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"

namespace {

class Spinner : public th::Component {
public:
    float angle = 0.0f;
    void Update() override { angle += static_cast<float>(GetScene().GetTime().DeltaTime()) * 90.0f; }
    static void Describe(th::Schema<Spinner>& s) { s.Field("angle", &Spinner::angle); }
};

// A frame of 1,000 nodes that each have one updating component: time per component update, and heap
// allocations per steady-state frame (goal 0).
void BM_FrameWith1000Updaters(benchmark::State& state) {
    th::Scene scene;
    for (int i = 0; i < 1000; ++i) {
        scene.CreateNode("n" + std::to_string(i))->AddComponent<Spinner>();
    }
    scene.RunFrames(3);  // Start, and every scratch buffer at its final size
    const uint64_t before = bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        scene.RunFrame(th::Time::kHeadlessFrameTime);
        ++frames;
    }
    const uint64_t allocations = bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    // items are component updates: the rate's inverse is the cost of one update, frame overhead included
    state.SetItemsProcessed(frames * 1000);
}
BENCHMARK(BM_FrameWith1000Updaters);

std::string TwoHundredNodeTemplate() {
    std::string children;
    for (int i = 0; i < 199; ++i) {
        children += std::string(i ? "," : "") + R"({"name": "c)" + std::to_string(i) +
                    R"(", "position": [1, 2, 3], "components": [{"type": "Spinner", "angle": 5}]})";
    }
    return R"({"name": "root", "components": [{"type": "Spinner"}], "children": [)" + children + "]}";
}

// Instantiating a 200-node template: time per node (the template is loaded once).
void BM_Instantiate200NodeTemplate(benchmark::State& state) {
    th::ComponentRegistry registry;
    registry.Register<Spinner>("Spinner");
    th::TemplateLibrary library(".", registry);
    std::vector<std::string> errors;
    th::TemplateRef t = library.LoadText("bench.json", TwoHundredNodeTemplate(), false, errors);
    if (!t) {
        state.SkipWithError("template did not load");
        return;
    }
    th::Scene scene;
    int64_t nodes = 0;
    for (auto _ : state) {
        th::Node* n = t.Instantiate(scene);
        benchmark::DoNotOptimize(n);
        nodes += 200;
        state.PauseTiming();
        scene.Destroy(n);
        scene.RunFrame(0.0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(nodes);
}
BENCHMARK(BM_Instantiate200NodeTemplate);

}  // namespace

BENCHMARK_MAIN();
