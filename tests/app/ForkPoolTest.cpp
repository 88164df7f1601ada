#include "app/ForkPool.h"

#include <unistd.h>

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

TEST(ForkPoolTest, NoJobsNoChildren) {
    std::vector<size_t> failed;
    EXPECT_TRUE(ForkPool::Run(
                    0, 4, [](size_t) { return std::string("never"); }, failed)
                    .empty());
    EXPECT_GE(ForkPool::Processors(), 1);
}

}  // namespace
}  // namespace app
