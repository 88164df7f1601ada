#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "app/RasteriserThreads.h"

namespace app {
namespace {

TEST(RasteriserThreadsTest, APictureGetsAThreadPerSliceOfPixelsWithinTheProcessors) {
    struct Case {
        glm::ivec2 pixels;
        unsigned processors;
        int threads;
    } cases[] = {
        {{450, 800}, 15, 4},     // the default window: 360,000 pixels
        {{800, 600}, 15, 6},     //
        {{1280, 720}, 15, 11},   //
        {{1080, 2340}, 15, 15},  // a phone's screen needs every processor
        {{64, 64}, 15, 2},       // never fewer than two
        {{450, 800}, 1, 1},      // nor more than there are processors
        {{450, 800}, 0, 1},      // an unknown count is one
        {{8192, 8192}, 64, 64},  // the largest window, without overflow
        {{0, -5}, 8, 2},         // a minimised window's zero size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixels.x) + " x " + std::to_string(c.pixels.y));
        EXPECT_EQ(RasteriserThreads::ForPicture(c.pixels, c.processors), c.threads);
    }
}

// One sequence, since the driver's setting is the process's: the user's count is kept untouched; once
// the game has chosen one, a later window chooses again.
TEST(RasteriserThreadsTest, TheUsersCountIsKeptAndTheGamesOwnIsSetForTheWindow) {
    setenv("LP_NUM_THREADS", "7", 1);
    EXPECT_EQ(RasteriserThreads::Choose({1080, 2340}), 7);
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "7");
    EXPECT_FALSE(RasteriserThreads::Chosen());

    unsetenv("LP_NUM_THREADS");
    const int small = RasteriserThreads::Choose({450, 800});
    EXPECT_EQ(small, RasteriserThreads::ForPicture({450, 800}, std::thread::hardware_concurrency()));
    EXPECT_EQ(std::getenv("LP_NUM_THREADS"), std::to_string(small));
    EXPECT_TRUE(RasteriserThreads::Chosen());
    EXPECT_EQ(RasteriserThreads::ChosenFor(), glm::ivec2(450, 800));

    const int large = RasteriserThreads::Choose({1080, 2340});
    EXPECT_EQ(std::getenv("LP_NUM_THREADS"), std::to_string(large));
    EXPECT_EQ(RasteriserThreads::ChosenFor(), glm::ivec2(1080, 2340));
    unsetenv("LP_NUM_THREADS");
}

}  // namespace
}  // namespace app
