// `tidehop solve` seen from outside while one of its plays is killed or stopped by someone else, and run
// where its working directory is gone.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "support/TempDir.h"

namespace app {
namespace {

namespace fs = std::filesystem;
const std::string kAssets = TIDEHOP_TEST_ASSETS_DIR;

/// The live (not yet ended) processes whose parent is `parent`, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return children;
    }
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0) {
            continue;
        }
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // "pid (name) state ppid ...": the name may hold spaces, so read after its closing parenthesis.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        char state = 0;
        long ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent &&
            state != 'Z') {
            children.push_back(static_cast<pid_t>(pid));
        }
    }
    ::closedir(proc);
    return children;
}

struct Solved {
    int code = -1;
    std::string out;
    std::string err;
    double seconds = 0.0;
};

/// Runs `tidehop solve` with `args`; once its first play has started, sends it `signal`.
Solved SolveSignallingTheFirstPlay(const std::vector<std::string>& args, int signal,
                                   const fs::path& scratch) {
    const fs::path outFile = scratch / "solve.out";
    const fs::path errFile = scratch / "solve.err";
    std::vector<std::string> argv0 = {TIDEHOP_BINARY, "solve"};
    argv0.insert(argv0.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv0) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::alarm(60);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    bool signalled = false;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (!signalled) {
            for (pid_t child : ChildrenOf(pid)) {
                ::kill(child, signal);
                signalled = true;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    Solved solved;
    solved.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    solved.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    solved.out = testing::ReadWhole(outFile);
    solved.err = testing::ReadWhole(errFile);
    EXPECT_TRUE(signalled) << "no play of solve was seen to start";
    return solved;
}

// Whatever ends a play early, that route alone is reported as not finished and every other route is
// played and judged as ever.
TEST(SolveChildrenTest, APlayThatIsKilledOrStoppedLosesOnlyItsOwnRoute) {
    struct Case {
        const char* name;
        int signal;
        const char* why;
    };
    const Case cases[] = {
        {"killed", SIGKILL, "killed by signal 9"},
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer reports a fault itself and exits with a status.
        {"crashed", SIGSEGV, "exited with status"},
#else
        {"crashed", SIGSEGV, "killed by signal 11"},
#endif
        {"stopped", SIGSTOP, "took longer than 2 s and was killed"},
    };
#if defined(__SANITIZE_ADDRESS__)
    const std::string level = kAssets + "/levels/guide.json";
#else
    // A play of the tutorial can end within a few milliseconds, before a busy machine lets the watcher
    // see it; level 3's plays end in boss fights and its eleven routes give the watcher many chances.
    const std::string level = kAssets + "/levels/level3.json";
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const th::test::TempDir scratch;
        const Solved s = SolveSignallingTheFirstPlay(
            {level, "--json", "--jobs", "1", "--route-seconds", "2", "--assets", kAssets}, c.signal,
            scratch.Path());
        EXPECT_EQ(s.code, 1) << s.err;
        EXPECT_LT(s.seconds, 40.0);
        EXPECT_NE(s.err.find("1 of "), std::string::npos) << s.err;
        EXPECT_NE(s.err.find("did not finish"), std::string::npos) << s.err;
        const nlohmann::json report = nlohmann::json::parse(s.out, nullptr, false);
        ASSERT_TRUE(report.is_object()) << s.out << s.err;
        EXPECT_EQ(report["unfinished"], 1);
        ASSERT_GE(report["routes_total"].get<int>(), 2);
        EXPECT_EQ(report["routes"].size(), report["routes_total"].get<size_t>());
        int unfinished = 0;
        for (const nlohmann::json& route : report["routes"]) {
            if (route["played"].empty()) {
                ++unfinished;
                ASSERT_EQ(route["disagreements"].size(), 1u) << route.dump();
                const std::string text = route["disagreements"][0];
                EXPECT_NE(text.find("the playtest of this route did not finish: " + std::string(c.why)),
                          std::string::npos)
                    << text;
            } else {
                EXPECT_TRUE(route["disagreements"].empty()) << route.dump();
                EXPECT_TRUE(route["played"]["result"] == "Pass" || route["played"]["result"] == "Over");
            }
        }
        EXPECT_EQ(unfinished, 1);
        EXPECT_GE(report["wins"].get<int>() + report["losses"].get<int>(),
                  report["routes_total"].get<int>() - 1);
    }
}

TEST(SolveChildrenTest, AWorkingDirectoryThatIsGoneIsAClearMessageOrNoMatter) {
    const th::test::TempDir temp;
    const fs::path gone = temp / "gone";
    fs::create_directories(gone);
    testing::ChildSetup setup;
    setup.workDir = gone;
    setup.deleteWorkDir = true;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reserves its shadow memory beyond any data limit.
    setup.dataLimitBytes = 0;
#endif

    // A relative path cannot be found from nowhere: bad arguments, said so.
    const testing::ChildRun relative = testing::RunChild(
        TIDEHOP_BINARY, {"solve", "level.json", "--jobs", "1", "--assets", kAssets}, temp.Path(), setup);
    EXPECT_EQ(relative.code, 2) << relative.err;
    EXPECT_NE(relative.err.find("cannot tell where 'level.json' is"), std::string::npos) << relative.err;
    EXPECT_NE(relative.err.find("working directory"), std::string::npos) << relative.err;

    fs::create_directories(gone);
    // Absolute paths need no working directory.
    const testing::ChildRun absolute = testing::RunChild(
        TIDEHOP_BINARY, {"solve", kAssets + "/levels/guide.json", "--jobs", "1", "--assets", kAssets},
        temp.Path(), setup);
    EXPECT_EQ(absolute.code, 0) << absolute.err;
    EXPECT_NE(absolute.out.find("0 disagreeing with the rules"), std::string::npos) << absolute.out;
}

}  // namespace
}  // namespace app
