#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace th {
namespace {

// The game's debug lines fill a terminal at 60 frames a second; only what needs attention goes there,
// while every line still reaches the sinks (the log file, a test's memory).
TEST(LogTest, TerminalGetsWarningsAndErrorsWhileSinksGetEverything) {
    MemoryLogSink memory;
    testing::internal::CaptureStderr();
    Log::Info("Multiply->20");
    Log::Warning("careful");
    Log::Error("broken");
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(err, "warning: careful\nerror: broken\n");
    ASSERT_EQ(memory.Entries().size(), 3u);
    EXPECT_TRUE(memory.Has("Multiply->20"));
}

TEST(LogTest, LoweredTerminalLevelShowsDebugLinesAgain) {
    Log::SetStderrLevel(LogLevel::Info);
    testing::internal::CaptureStderr();
    Log::Info("peopleTroop-->3");
    const std::string err = testing::internal::GetCapturedStderr();
    Log::SetStderrLevel(LogLevel::Warning);
    EXPECT_EQ(err, "peopleTroop-->3\n");
}

}  // namespace
}  // namespace th
