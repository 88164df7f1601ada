#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchDir.h"
#include "engine/EngineComponents.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonBounds.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"
#include "game/GameComponents.h"

// How long the loaders take to refuse hostile designer files: each must stay far under a second (the
// goal), whatever its size or depth.

namespace {

std::string Repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += part;
    }
    return out;
}

const th::ComponentRegistry& Registry() {
    static const th::ComponentRegistry registry = [] {
        th::ComponentRegistry r;
        th::RegisterEngineComponents(r);
        game::RegisterGameComponents(r);
        return r;
    }();
    return registry;
}

void Refuse(benchmark::State& state, const std::string& text) {
    th::TemplateLibrary library("/nonexistent", Registry());
    for (auto _ : state) {
        std::vector<std::string> errors;
        benchmark::DoNotOptimize(library.LoadText("hostile.json", text, false, errors));
        if (errors.empty()) {
            state.SkipWithError("the file loaded");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Children nested N deep: refused while parsing, before any tree is built.
void BM_RefuseDeepChildren(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Refuse(state,
           R"({"name": "A", )" + Repeat(R"("children": [{)", n) + R"("name": "Z")" + Repeat("}]", n) + "}");
}
BENCHMARK(BM_RefuseDeepChildren)->Arg(260)->Arg(8000)->Unit(benchmark::kMillisecond);

// An array nested N deep as the value of a node's layer.
void BM_RefuseDeepValue(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Refuse(state, R"({"name": "A", "layer": )" + Repeat("[", n) + Repeat("]", n) + "}");
}
BENCHMARK(BM_RefuseDeepValue)->Arg(40)->Arg(30000)->Unit(benchmark::kMillisecond);

// A file of N problems (unknown keys): listed up to the cap, the rest counted.
void BM_RefuseManyProblems(benchmark::State& state) {
    std::string text = R"({"name": "A")";
    for (int i = 0; i < state.range(0); ++i) {
        text += ", \"k" + std::to_string(i) + "\": 1";
    }
    Refuse(state, text + "}");
}
BENCHMARK(BM_RefuseManyProblems)->Arg(100000)->Unit(benchmark::kMillisecond);

// A chain of N templates, each naming the next twice, the last one broken: linear in N.
void BM_RefuseTemplateChain(benchmark::State& state) {
    const int links = static_cast<int>(state.range(0));
    const bench::BenchDir dir("tidehop-bench-chain");
    if (dir.Path().empty()) {
        state.SkipWithError("no temporary folder for the templates");
        return;
    }
    const std::filesystem::path root = dir.Path();
    for (int k = 0; k < links; ++k) {
        const std::string next = "template:chain" + std::to_string(k + 1) + ".json";
        std::ofstream(root / ("chain" + std::to_string(k) + ".json"))
            << R"({"name": "C", "components": [{"type": "PeopleTroops", "peoplePerfab": ")" << next
            << R"("}, {"type": "PeopleTroops", "peoplePerfab": ")" << next << R"("}]})";
    }
    std::ofstream(root / ("chain" + std::to_string(links) + ".json")) << R"({"name": 3})";
    th::TemplateLibrary library(root.string(), Registry());
    for (auto _ : state) {
        std::vector<std::string> errors;
        benchmark::DoNotOptimize(library.Load("chain0.json", errors));
        state.counters["lines"] = static_cast<double>(errors.size());
    }
}
BENCHMARK(BM_RefuseTemplateChain)->Arg(26)->Arg(200)->Unit(benchmark::kMillisecond);

// N empty objects in one array, parsed: linear in N, and refused past the memory budget (2,790,000
// is the 8 MB file).
void BM_ParseEmptyNodes(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::string text = R"({"children": [)";
    for (size_t i = 0; i < n; ++i) {
        text += i ? ",{}" : "{}";
    }
    text += "]}";
    for (auto _ : state) {
        nlohmann::json doc;
        std::string error;
        state.counters["read"] = th::JsonBounds::Parse(text, doc, error) ? 1 : 0;
        benchmark::DoNotOptimize(doc);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ParseEmptyNodes)
    ->Arg(25000)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(2790000)
    ->Unit(benchmark::kMillisecond);

// N nodes with an unknown key each, 250 levels down: refused after the node budget, at most 50 lines.
void BM_RefuseBadNodesDeep(benchmark::State& state) {
    std::string items;
    for (int i = 0; i < state.range(0); ++i) {
        items += i ? R"(,{"bad": 1})" : R"({"bad": 1})";
    }
    Refuse(state, "{" + Repeat(R"("children": [{)", 250) + R"("children": [)" + items + "]" +
                      Repeat("}]", 250) + "}");
}
BENCHMARK(BM_RefuseBadNodesDeep)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

class Mark : public th::Component {
public:
    void Update() override {}
};

// A scene of N nodes under one root, each with an updating component, made and then destroyed with
// the scene: linear in N.
void BM_SceneTearDown(benchmark::State& state) {
    for (auto _ : state) {
        auto scene = std::make_unique<th::Scene>();
        th::Node* root = scene->CreateNode("root");
        for (int i = 0; i < state.range(0); ++i) {
            scene->CreateNode("n", root)->AddComponent<Mark>();
        }
        scene.reset();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SceneTearDown)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
