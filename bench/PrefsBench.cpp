#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

#include "BenchDir.h"
#include "engine/platform/SqlitePrefs.h"

namespace {

// Counts C++ heap allocations, to show that a steady-state commit makes none on our side.
std::atomic<int64_t> allocations{0};

}  // namespace

// Out of line, so that the compiler does not pair an inlined malloc with a delete expression elsewhere.
[[gnu::noinline]] void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

namespace fs = std::filesystem;

/// A prefs file in a fresh temp dir, holding a few dozen keys as a player's progress would.
class BenchPrefs {
public:
    explicit BenchPrefs(const char* name) : dir_(std::string("tidehop-prefs-") + name) {
        prefs_.emplace(fs::path(dir_.Path()) / "prefs.sqlite");
        for (int i = 0; i < 40; ++i) {
            prefs_->SetInt("key-" + std::to_string(i), i);
        }
        prefs_->Commit();
    }
    ~BenchPrefs() { prefs_.reset(); }
    th::SqlitePrefs& Get() { return *prefs_; }

private:
    bench::BenchDir dir_;
    std::optional<th::SqlitePrefs> prefs_;
};

// The end-of-frame commit of a frame that changed one value.
void BM_SetIntThenCommit(benchmark::State& state) {
    BenchPrefs bench("set-commit");
    th::SqlitePrefs& prefs = bench.Get();
    int32_t value = 0;
    prefs.SetInt("coins", value);
    prefs.Commit();
    int64_t before = allocations.load();
    for (auto _ : state) {
        prefs.SetInt("coins", ++value);
        prefs.Commit();
    }
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                       benchmark::Counter::kAvgIterations);
    if (prefs.PendingChanges() != 0) {
        state.SkipWithError("commit failed");
    }
}
BENCHMARK(BM_SetIntThenCommit);

// The end-of-frame commit of a frame that changed nothing: most frames.
void BM_CommitNothingChanged(benchmark::State& state) {
    BenchPrefs bench("clean-commit");
    th::SqlitePrefs& prefs = bench.Get();
    int64_t before = allocations.load();
    for (auto _ : state) {
        prefs.Commit();
    }
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CommitNothingChanged);

void BM_GetInt(benchmark::State& state) {
    BenchPrefs bench("get");
    th::SqlitePrefs& prefs = bench.Get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(prefs.GetInt("key-17", 0));
    }
}
BENCHMARK(BM_GetInt);

}  // namespace

BENCHMARK_MAIN();
