#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "AllocationCounter.h"
#include "app/App.h"
#include "app/AppServices.h"
#include "app/WindowSession.h"
#include "engine/anim/Animator.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/physics/PhysicsConfig.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace {

// The shipped scene at the start of the guide level (its page waiting for the first tap), with soldiers
// from the shipped template added on a grid in front of the camera until the picture holds the asked
// number of figures. The drawn frame is timed up to glFinish, so the GPU's work counts; `median_ms` is
// the median frame, the time column the mean. `cpu_ms` is the processor time of the whole process per
// frame, every thread included: on a software rasteriser it is the share of the machine a frame takes;
// `main_ms` that of the drawing thread alone (a software rasteriser shades vertices on it).
app::WindowSession* gSession = nullptr;

struct RenderScene {
    std::unique_ptr<app::AppServices> services;
    std::unique_ptr<th::TemplateLibrary> library;
    std::unique_ptr<th::Scene> scene;
    int figures = 0;

    explicit RenderScene(int soldiers) {
        services = std::make_unique<app::AppServices>(std::nullopt, app::AppServices::Default::MemoryOnly);
        app::RegisterAllComponents();
        const std::string assets = app::AssetsRoot("");
        std::vector<std::string> errors;
        th::LoadPhysicsConfig(assets + "/physics.json", errors);
        library = std::make_unique<th::TemplateLibrary>(assets);
        th::TemplateLibrary::SetDefault(library.get());
        th::Animator::SetAssetsRoot(assets);
        scene = std::make_unique<th::Scene>();
        scene->MakeActive();
        th::TemplateRef sceneTemplate = library->LoadScene(assets + "/scene.json", errors);
        th::TemplateRef soldier = library->Load("templates/soldier.json", errors);
        if (!sceneTemplate || !soldier) {
            return;
        }
        sceneTemplate.Get()->InstantiateRoots(*scene);
        for (int i = 0; i < 30; ++i) {
            scene->RunFrame(1.0 / 60.0);
        }
        std::vector<th::SkinnedMeshRenderer*> present;
        scene->FindAll<th::SkinnedMeshRenderer>(present, false);
        const int add = std::max(0, soldiers - static_cast<int>(present.size()));
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(add))));
        for (int i = 0; i < add; ++i) {
            const float x = (static_cast<float>(i % side) - 0.5f * static_cast<float>(side)) * 0.32f;
            const float z = (static_cast<float>(i / side) - 0.5f * static_cast<float>(side)) * 0.32f;
            soldier.Get()->Instantiate(*scene, {x, 2.0f, z + 1.0f}, glm::quat(1, 0, 0, 0), nullptr);
        }
        // One frame so the new soldiers' animators pose them.
        scene->RunFrame(1.0 / 60.0);
        present.clear();
        scene->FindAll<th::SkinnedMeshRenderer>(present, false);
        figures = static_cast<int>(present.size());
    }
    ~RenderScene() { th::TemplateLibrary::SetDefault(nullptr); }
};

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_DrawnFrame(benchmark::State& state) {
    const int soldiers = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const int height = static_cast<int>(state.range(2));
    const bool smooth = state.range(4) != 0;
    const bool shadows = state.range(5) != 0;
    RenderScene world(soldiers);
    if (!shadows) {
        std::vector<th::SkinnedMeshRenderer*> figures;
        world.scene->FindAll<th::SkinnedMeshRenderer>(figures, false);
        for (th::SkinnedMeshRenderer* figure : figures) {
            figure->castShadows = false;
        }
    }
    th::Screen::SetSize(width, height);
    th::GlRenderer renderer("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                            static_cast<int>(state.range(3)), smooth,
                            "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    for (int i = 0; i < 5; ++i) {  // warm-up: targets, buffers and label strings reach their size
        renderer.Render(*world.scene);
    }
    glFinish();
    std::vector<double> frames;
    frames.reserve(100000);
    const uint64_t allocationsBefore = bench::AllocationCount();
    const double cpuBefore = CpuSeconds(RUSAGE_SELF), mainBefore = CpuSeconds(RUSAGE_THREAD);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        renderer.Render(*world.scene);
        glFinish();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (frames.size() < frames.capacity()) {
            frames.push_back(took.count());
        }
    }
    const uint64_t allocations = bench::AllocationCount() - allocationsBefore;
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore, main = CpuSeconds(RUSAGE_THREAD) - mainBefore;
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames.empty() ? 0.0 : frames[frames.size() / 2] * 1000.0;
    const th::GlRenderer::Stats& stats = renderer.LastStats();
    const auto frameCount = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["cpu_ms"] = cpu * 1000.0 / frameCount;
    state.counters["main_ms"] = main * 1000.0 / frameCount;
    state.counters["figures"] = world.figures;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["scene_px"] = stats.sceneSize.x * 10000.0 + stats.sceneSize.y;
    state.counters["samples"] = stats.samples;
    state.counters["smoothed"] = stats.smoothed ? 1 : 0;
    state.counters["smoothed_px"] = static_cast<double>(stats.smoothedPixels);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

BENCHMARK(BM_DrawnFrame)
    // What a software rasteriser plays with: no multisampling, the edge-smoothing pass, shadows.
    ->ArgNames({"soldiers", "w", "h", "samples", "smooth", "shadows"})
    ->Args({10, 450, 800, 1, 1, 1})
    ->Args({100, 450, 800, 1, 1, 1})
    ->Args({300, 450, 800, 1, 1, 1})
    ->Args({1000, 450, 800, 1, 1, 1})
    ->Args({300, 1080, 2340, 1, 1, 1})
    // What each finish costs, and the multisampled picture of a GPU.
    ->Args({300, 450, 800, 1, 0, 1})
    ->Args({300, 450, 800, 1, 1, 0})
    ->Args({300, 450, 800, 1, 0, 0})
    ->Args({1000, 450, 800, 1, 0, 0})
    ->Args({300, 450, 800, 4, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Drawing needs a display; without one there is nothing to measure, which is no failure.
    app::WindowSession session;
    std::ostringstream why;
    app::WindowSession::Options options;
    options.hidden = true;
    if (!session.Open(options, why)) {
        std::cout << "bench_render: skipped, no display with OpenGL ES 3 (" << why.str().substr(0, 200)
                  << ")\n";
        return 0;
    }
    gSession = &session;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gSession = nullptr;
    return 0;
}
