#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CommandRuns.h"
#include "app/App.h"
#include "app/ForkPool.h"

namespace {

const std::string kAssets = TIDEHOP_BENCH_ASSETS_DIR;
// The level with the most routes of the shipped set.
const std::string kLargestLevel = kAssets + "/levels/level11.json";

// `tidehop run` of a level for two frames, everything from the command line on: registering components,
// loading the physics layers, level and scene, making the scene and running two frames of 1/60 s.
std::vector<std::string> TwoFrameRun() {
    return {"run", kLargestLevel, "--route", "", "--max-seconds", "0.0333333", "--json", "--assets", kAssets};
}

// Wall time of a two-frame headless run, in this process (goal <= 20 ms).
void BM_TwoFrameHeadlessRun(benchmark::State& state) {
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (app::RunApp(TwoFrameRun(), out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        if (nlohmann::json::parse(out.str())["frames"] != 2) {
            state.SkipWithError("the run did not last two frames");
            return;
        }
    }
}
BENCHMARK(BM_TwoFrameHeadlessRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak resident memory of a process that does nothing but a two-frame headless run (goal <= 20 MB): each
// iteration forks a fresh child, which starts from this small benchmark program, and reads its peak.
void BM_TwoFrameHeadlessRunPeakMemory(benchmark::State& state) {
    double peakMb = 0.0;
    for (auto _ : state) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::ostringstream out;
            std::ostringstream err;
            ::_exit(app::RunApp(TwoFrameRun(), out, err));
        }
        int status = 0;
        rusage usage{};
        if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child run failed");
            return;
        }
        peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    }
    state.counters["peak_rss_MB"] = peakMb;
}
BENCHMARK(BM_TwoFrameHeadlessRunPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// `tidehop solve` of the level with the most routes, with 1 job and with every processor: routes played
// per wall second. The speed-up of all cores over one is the ratio of the two rates.
void BM_SolveLargestLevel(benchmark::State& state) {
    const std::string jobs =
        std::to_string(state.range(0) == 0 ? app::ForkPool::Processors() : state.range(0));
    const std::vector<std::string> args = {"solve", kLargestLevel, "--json", "--jobs",
                                           jobs,    "--assets",    kAssets};
    if (const std::optional<double> routes = bench::SumOverRuns(state, args, "routes_total")) {
        state.counters["routes_per_s"] = benchmark::Counter(*routes, benchmark::Counter::kIsRate);
        state.counters["jobs"] = std::stod(jobs);
    }
}
// 0 stands for every processor this process may use.
BENCHMARK(BM_SolveLargestLevel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// A data folder of its own for the scene's saved progress, removed at the end.
class DataDir {
public:
    DataDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tidehop-bench-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            path_ = pattern;
        }
    }
    ~DataDir() {
        std::error_code ec;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ec);
        }
    }
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// `tidehop scene` of the shipped scene for one frame: the scene as the game starts it, its current level
// made and woken.
std::vector<std::string> SceneFirstFrame(const std::string& dataDir) {
    return {"scene", kAssets + "/scene.json", "--frames", "1", "--data-dir", dataDir, "--assets", kAssets};
}

// Wall time of the shipped scene's first frame, in this process.
void BM_SceneFirstFrame(benchmark::State& state) {
    const DataDir data;
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (data.Path().empty() || app::RunApp(SceneFirstFrame(data.Path()), out, err) != 0) {
            state.SkipWithError(("the scene did not run: " + err.str()).c_str());
            return;
        }
    }
}
BENCHMARK(BM_SceneFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same as a process of the real program, from exec to exit: loading its shared libraries included.
void BM_SceneFirstFrameAsProcess(benchmark::State& state) {
    const DataDir data;
    std::vector<std::string> args = SceneFirstFrame(data.Path());
    args.insert(args.begin(), TIDEHOP_BENCH_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (data.Path().empty() || ::posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the scene process failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(BM_SceneFirstFrameAsProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
