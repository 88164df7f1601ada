/*
 * Checks a vibration bridge that stores calls for tests to inspect and can be told to fail. A
 * one-shot and a waveform end up in the same record form, and a failure armed with FailNext is
 * used up by the next call.
 */
#include "engine/platform/RecordingVibrationBridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace th {
namespace {

using Kind = RecordingVibrationBridge::Kind;

TEST(RecordingVibrationBridgeTest, RecordsEachCallAsGiven) {
    RecordingVibrationBridge bridge;
    const std::vector<int64_t> timings = {0, 30, 20, 30};
    const std::vector<int32_t> amplitudes = {0, 255, 0, 128};
    bridge.OneShot(40, 200);
    bridge.Waveform(timings, amplitudes, -1);
    bridge.Waveform(timings, amplitudes, 1);
    // Out-of-range arguments must be stored unchanged, so that a test can see exactly what its
    // caller passed.
    bridge.OneShot(-5, 999);

    const auto& calls = bridge.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, Kind::OneShot);
    // A one-shot is stored as a waveform with a single segment, and its repeat is -1, the same
    // value the first waveform passes.
    EXPECT_EQ(calls[0].timingsMs, std::vector<int64_t>{40});
    EXPECT_EQ(calls[0].amplitudes, std::vector<int32_t>{200});
    EXPECT_EQ(calls[0].repeat, -1);
    EXPECT_EQ(calls[1].kind, Kind::Waveform);
    EXPECT_EQ(calls[1].timingsMs, timings);
    EXPECT_EQ(calls[1].amplitudes, amplitudes);
    EXPECT_EQ(calls[1].repeat, -1);
    EXPECT_EQ(calls[2].repeat, 1);
    EXPECT_EQ(calls[3].timingsMs, std::vector<int64_t>{-5});
    EXPECT_EQ(calls[3].amplitudes, std::vector<int32_t>{999});
}

TEST(RecordingVibrationBridgeTest, FailNextThrowsOnceAndRecordsNothing) {
    // Both entry points are listed, since each must honour the armed failure by itself.
    const std::vector<std::function<void(VibrationBridge&)>> calls = {
        [](VibrationBridge& bridge) { bridge.OneShot(20, 100); },
        [](VibrationBridge& bridge) {
            const int64_t timings[] = {10, 10};
            const int32_t amplitudes[] = {255, 0};
            bridge.Waveform(timings, amplitudes, -1);
        },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        // A new bridge for each entry point keeps the call counts separate.
        RecordingVibrationBridge bridge;
        bridge.FailNext("motor gone");
        try {
            calls[i](bridge);
            // Reached only if the call returns normally; the catch below does not intercept it.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "motor gone");
        }
        EXPECT_TRUE(bridge.Calls().empty());

        // The same call now succeeds, so the failure was spent by the first attempt and left the
        // bridge usable.
        calls[i](bridge);
        EXPECT_EQ(bridge.Calls().size(), 1u);
    }
}

}  // namespace
}  // namespace th
