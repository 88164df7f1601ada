/*
 * Checks that game events become one JSON object per line, kept in memory and, when a path is
 * given, appended to a file. Each call adds its line to Lines() and flushes it to the file at
 * once. Bad text and numbers must still give valid JSON, and a file that fails costs one warning
 * but no events in memory.
 */
#include "engine/platform/JsonLinesAnalytics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "support/TempDir.h"

namespace th {
namespace {

namespace fs = std::filesystem;

// A final newline adds no empty entry, so a complete file splits into exactly the lines that were
// written. A last line without a newline is still returned.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(JsonLinesAnalyticsTest, EachEventIsOneJsonLineWithItsFields) {
    test::TempDir dir;
    fs::path file = dir / "analytics.jsonl";
    JsonLinesAnalytics analytics(file);
    analytics.LevelStarted("3");
    analytics.LevelFinished(true, 1.0, "3");
    analytics.LevelFinished(false, 0.25, "4");

    ASSERT_EQ(analytics.Lines().size(), 3u);
    // Comparing the whole text also fixes the order of the keys and the absence of spaces.
    EXPECT_EQ(analytics.Lines()[0], R"({"event":"level_started","level":"3"})");
    EXPECT_EQ(analytics.Lines()[1], R"({"event":"level_finished","completed":true,"score":1.0,"level":"3"})");
    nlohmann::json last = nlohmann::json::parse(analytics.Lines()[2]);
    EXPECT_EQ(last["event"], "level_finished");
    EXPECT_EQ(last["completed"], false);
    EXPECT_DOUBLE_EQ(last["score"].get<double>(), 0.25);
    EXPECT_EQ(last["level"], "4");

    // Flushed line by line: the file holds every event while the object is still alive.
    EXPECT_EQ(SplitLines(test::ReadFile(file)), analytics.Lines());
}

TEST(JsonLinesAnalyticsTest, AppendsAfterAnEarlierRunAndClosesItsTornLine) {
    test::TempDir dir;
    fs::path file = dir / "analytics.jsonl";
    // The second line stops in mid-word without a newline, as after a run that was cut off while
    // writing.
    test::WriteFile(file, "{\"event\":\"level_started\",\"level\":\"1\"}\n{\"event\":\"lev");
    {
        JsonLinesAnalytics analytics(file);
        analytics.LevelStarted("2");
        // Lines() holds the events of this object, not those already in the file.
        EXPECT_EQ(analytics.Lines().size(), 1u);
    }
    // The temporary is destroyed at the end of the statement, which makes this a third run on the
    // same file.
    JsonLinesAnalytics(file).LevelStarted("3");

    std::vector<std::string> lines = SplitLines(test::ReadFile(file));
    // The complete line, the torn one and two new ones. Without a newline put after the torn text,
    // event "2" would be glued to it and neither could be parsed.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "{\"event\":\"lev");
    EXPECT_EQ(nlohmann::json::parse(lines[2])["level"], "2");
    EXPECT_EQ(nlohmann::json::parse(lines[3])["level"], "3");
}

TEST(JsonLinesAnalyticsTest, OddInputStillGivesValidJson) {
    // Without a path the events are kept in memory only.
    JsonLinesAnalytics analytics;
    analytics.LevelStarted("a\"b\nc\\");
    analytics.LevelStarted("bad \xff\xfe bytes");
    analytics.LevelFinished(false, std::nan(""), "1");
    analytics.LevelFinished(true, std::numeric_limits<double>::infinity(), "1");

    ASSERT_EQ(analytics.Lines().size(), 4u);
    std::vector<nlohmann::json> events;
    for (const std::string& line : analytics.Lines()) {
        // The newline in the level name has to be escaped, or one event would take two lines.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        events.push_back(nlohmann::json::parse(line));
    }
    EXPECT_EQ(events[0]["level"], "a\"b\nc\\");
    // Each of the two invalid bytes becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(events[1]["level"], "bad \xef\xbf\xbd\xef\xbf\xbd bytes");
    // JSON has no NaN or infinity, so such scores are written as null.
    EXPECT_TRUE(events[2]["score"].is_null());
    EXPECT_TRUE(events[3]["score"].is_null());
}

TEST(JsonLinesAnalyticsTest, UnwritableFileIsOneWarningAndEventsStayInMemory) {
    test::TempDir dir;
    test::WriteFile(dir / "blocker", "");
    // The first path fails on opening, the second opens and fails on writing. Both must end in the
    // same state.
    for (const fs::path& file : {dir / "blocker" / "analytics.jsonl", fs::path("/dev/full")}) {
        SCOPED_TRACE(file.string());
        // Created before the analytics object so that a warning from its constructor is caught,
        // and anew for each path so that the count starts at zero.
        MemoryLogSink log;
        JsonLinesAnalytics analytics(file);
        analytics.LevelStarted("1");
        analytics.LevelFinished(true, 2.0, "1");
        analytics.LevelStarted("2");

        EXPECT_FALSE(analytics.IsWritingFile());
        EXPECT_EQ(analytics.Lines().size(), 3u);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Warning);
        EXPECT_NE(log.Entries()[0].text.find("'" + file.string() + "'"), std::string::npos);
    }
}

}  // namespace
}  // namespace th
