/*
 * Checks the conversion of timed amplitudes into the browser's vibration pattern, where entries
 * alternate between on and off, starting with on. Tables cover merging, dropping and clamping; a
 * long waveform covers the entry limit.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/platform/web/WebVibrationBridge.h"

namespace th {
namespace {

TEST(WebVibrationBridgeTest, WaveformsBecomeTheBrowsersOnOffPattern) {
    struct Case {
        const char* name;
        std::vector<int64_t> timings;
        std::vector<int32_t> amplitudes;
        std::vector<uint32_t> pattern;
    };
    const int64_t huge = std::numeric_limits<int64_t>::max();
    // In the third case 10 + 20 join into 30 on, and 5 + 5 + 40 form a trailing pause that is
    // dropped. A waveform that starts still gets a leading 0 to keep the alternation in step.
    const Case cases[] = {
        {"on, off, on", {100, 50, 200}, {255, 0, 80}, {100, 50, 200}},
        {"starts still", {30, 100}, {0, 255}, {0, 30, 100}},
        {"neighbours of one kind join, the last pause goes", {10, 20, 5, 5, 40}, {1, 2, 0, 0, 0}, {30}},
        {"zero and negative timings count for nothing", {100, -5, 0, 100}, {255, 0, 0, 255}, {200}},
        {"nothing vibrates", {100, 100}, {0, -3}, {}},
        {"empty", {}, {}, {}},
        {"spans differ", {100, 100}, {255}, {}},
        {"entries are cut to the browser's longest",
         {huge, 1, huge},
         {255, 0, 255},
         {WebVibrationBridge::kMaxEntryMs, 1, WebVibrationBridge::kMaxEntryMs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WebVibrationBridge::Pattern(c.timings, c.amplitudes), c.pattern);
    }
}

TEST(WebVibrationBridgeTest, ALongPatternIsCutToTheBrowsersLimitEndingOnAVibration) {
    std::vector<int64_t> timings(300, 10);
    std::vector<int32_t> amplitudes;
    for (size_t i = 0; i < timings.size(); ++i) {
        amplitudes.push_back(i % 2 == 0 ? 255 : 0);
    }
    const std::vector<uint32_t> pattern = WebVibrationBridge::Pattern(timings, amplitudes);
    EXPECT_EQ(pattern.size(), WebVibrationBridge::kMaxEntries);
    // Even indexes vibrate, so an odd length ends on a vibration.
    EXPECT_EQ(pattern.size() % 2, 1u);
}

}  // namespace
}  // namespace th
