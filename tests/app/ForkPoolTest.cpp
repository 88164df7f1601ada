#include "app/ForkPool.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(ForkPoolTest, EveryJobsTextComesBackByIndexWhateverItsSizeAndTheNumberOfWorkers) {
    for (int workers : {1, 3, 8}) {
        std::vector<size_t> failed;
        // Job 5 prints far more than a pipe holds, so the pool must read while children still write.
        const std::vector<std::string> texts = ForkPool::Run(
            12, workers,
            [](size_t i) { return i == 5 ? std::string(300000, 'x') : "job " + std::to_string(i * i); },
            failed);
        ASSERT_EQ(texts.size(), 12u);
        EXPECT_TRUE(failed.empty()) << workers;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i], i == 5 ? std::string(300000, 'x') : "job " + std::to_string(i * i))
                << workers;
        }
    }
}

TEST(ForkPoolTest, AChildThatFailsIsReportedAndTheOthersStillCount) {
    std::vector<size_t> failed;
    const std::vector<std::string> texts = ForkPool::Run(
        6, 2,
        [](size_t i) -> std::string {
            if (i == 2 || i == 4) {
                ::_exit(3);
            }
            return std::to_string(i);
        },
        failed);
    EXPECT_EQ(failed, (std::vector<size_t>{2, 4}));
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "1", "", "3", "", "5"}));
}

// However a child ends badly, only its own job is lost and the pool returns; a child that never ends
// (asleep, or stopped) is killed at the limit.
TEST(ForkPoolTest, ChildrenThatCrashHangOrStopLoseOnlyTheirOwnJob) {
    struct Case {
        const char* name;
        void (*act)();
        const char* why;
    };
    const Case cases[] = {
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer reports a fault itself and exits with a status.
        {"segfault", [] { ::raise(SIGSEGV); }, "exited with status"},
#else
        {"segfault", [] { ::raise(SIGSEGV); }, "killed by signal 11"},
#endif
        {"killed", [] { ::raise(SIGKILL); }, "killed by signal 9"},
        {"aborted", [] { ::abort(); }, "killed by signal 6"},
        {"asleep", [] { ::sleep(60); }, "took longer than 0.5"},
        {"stopped", [] { ::raise(SIGSTOP); }, "took longer than 0.5"},
        {"stopped after its output",
         [] {
             ::close(1);
             ::raise(SIGSTOP);
         },
         "took longer than 0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ForkPool::Failure> failed;
        const auto start = std::chrono::steady_clock::now();
        const std::vector<std::string> texts = ForkPool::Run(
            5, ForkPool::Options{2, 0.5},
            [&](size_t i) -> std::string {
                if (i == 1) {
                    c.act();
                }
                return "job " + std::to_string(i);
            },
            failed);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 10.0);
        EXPECT_EQ(texts, (std::vector<std::string>{"job 0", "", "job 2", "job 3", "job 4"}));
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].index, 1u);
        EXPECT_NE(failed[0].why.find(c.why), std::string::npos) << failed[0].why;
    }
    // Every child was reaped: none is left to wait for.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(ForkPoolTest, NoJobsNoChildren) {
    std::vector<size_t> failed;
    EXPECT_TRUE(ForkPool::Run(
                    0, 4, [](size_t) { return std::string("never"); }, failed)
                    .empty());
    EXPECT_GE(ForkPool::Processors(), 1);
}

}  // namespace
}  // namespace app
