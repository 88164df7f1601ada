#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCounter.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"

namespace {

/// A level's worth of busy nodes: each bobs (endless yoyo move), every fourth also shakes and turns,
/// and every tenth runs an endless sequence with a callback, as the tutorial hand does.
void BuildScene(th::Scene& scene, int nodes) {
    auto& tweens = scene.Service<th::TweenManager>();
    for (int i = 0; i < nodes; ++i) {
        th::Node* node = scene.CreateNode("N");
        node->GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        tweens.MoveY(node, 1.0f, 0.7 + 0.001 * i).SetLoops(-1, th::LoopType::Yoyo);
        if (i % 4 == 0) {
            tweens.Shake(node, 0.5, {.strength = glm::vec3(0.1f), .seed = static_cast<uint32_t>(i)})
                .SetLoops(-1);
            tweens.LocalRotate(node, {0, 180, 0}, 1.3).SetLoops(-1, th::LoopType::Yoyo);
        }
        if (i % 10 == 0) {
            th::Sequence seq = tweens.CreateSequence();
            seq.Append(tweens.Scale(node, 1.2f, 0.3))
                .AppendInterval(0.2)
                .Append(tweens.Scale(node, 1.0f, 0.3))
                .AppendCallback([] {});
            seq.SetLoops(-1);
        }
    }
}

// Whole headless frames of a scene whose only work is its tweens.
void BM_TweenFrame(benchmark::State& state) {
    th::Scene scene;
    BuildScene(scene, static_cast<int>(state.range(0)));
    scene.RunFrames(120);  // past every first loop, so every pass and callback has run once
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        scene.RunFrame(th::Time::kHeadlessFrameTime);
    }
    const uint64_t made = bench::AllocationCount() - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    state.counters["tweens"] = static_cast<double>(scene.Service<th::TweenManager>().ActiveCount());
    if (made != 0) {
        state.SkipWithError("the steady-state frame allocated");
    }
}
BENCHMARK(BM_TweenFrame)->Arg(100)->Arg(1000)->Arg(10000);

// Making, playing out and freeing short tweens, as one-off label pops do.
void BM_TweenChurn(benchmark::State& state) {
    th::Scene scene;
    auto& tweens = scene.Service<th::TweenManager>();
    th::Node* node = scene.CreateNode("Label");
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            tweens.Scale(node, 1.5f, 0.05).SetLoops(2, th::LoopType::Yoyo);
        }
        scene.RunFrame(th::Time::kHeadlessFrameTime);
    }
    state.counters["tweens"] = static_cast<double>(tweens.ActiveCount());
}
BENCHMARK(BM_TweenChurn);

}  // namespace

BENCHMARK_MAIN();
