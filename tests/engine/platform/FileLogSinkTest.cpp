/*
 * Checks that a file sink receives log lines for as long as it lives, appends across runs, and
 * falls silent after one warning when its file fails. Failure is tested both at opening and at the
 * first write.
 */
#include "engine/platform/FileLogSink.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"

namespace th {
namespace {

namespace fs = std::filesystem;

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(FileLogSinkTest, AppendsLinesWithTheirLevel) {
    test::TempDir dir;
    fs::path file = dir / "tidehop.log";
    {
        FileLogSink sink(file);
        Log::Info("hello");
        Log::Warning("careful");
        // The explicit length of 8 keeps the zero byte and what follows it; without it the string
        // would end at "nul".
        Log::Error(std::string("nul\0kept", 8));
    }
    Log::Info("not logged to the file");
    {
        FileLogSink sink(file);
        Log::Info("again");
    }
    EXPECT_EQ(test::ReadFile(file),
              "info: hello\nwarning: careful\nerror: " + std::string("nul\0kept", 8) + "\ninfo: again\n");
}

TEST(FileLogSinkTest, FileThatCannotBeOpenedIsOneWarningThenSilence) {
    test::TempDir dir;
    // A regular file standing where a folder is needed makes the open fail whatever the user's
    // permissions.
    test::WriteFile(dir / "blocker", "");
    fs::path file = dir / "blocker" / "tidehop.log";
    // Must exist before the sink, whose constructor gives the warning.
    MemoryLogSink log;
    FileLogSink sink(file);
    Log::Info("after");

    EXPECT_FALSE(sink.IsWriting());
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Warning);
    EXPECT_NE(log.Entries()[0].text.find("'" + file.string() + "'"), std::string::npos);
}

TEST(FileLogSinkTest, WriteThatFailsIsOneWarningOnStderrThenSilence) {
    // On Linux this device opens normally but refuses written data with a "no space" error, so the
    // failure comes at the first write.
    FileLogSink sink("/dev/full");
    ASSERT_TRUE(sink.IsWriting());
    testing::internal::CaptureStderr();
    Log::Info("first");
    Log::Info("second");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(sink.IsWriting());
    EXPECT_EQ(Occurrences(err, "cannot write '/dev/full'"), 1);
}

}  // namespace
}  // namespace th
