#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/platform/VibrationBridge.h"

namespace th {

/// Vibration in the browser, through `navigator.vibrate` where the browser has it; silent where it has
/// not, before the player's first touch (browsers refuse it then), and in a native build.
///
/// The browser motor has no strength: a segment vibrates when its amplitude is above 0. It cannot
/// loop, so `repeat` is not honoured and a waveform plays once. Browsers refuse a pattern of more than
/// `kMaxEntries` entries or entries longer than `kMaxEntryMs`, so patterns are cut to those limits.
/// Never throws.
class WebVibrationBridge : public VibrationBridge {
public:
    static constexpr uint32_t kMaxEntryMs = 10000;
    static constexpr size_t kMaxEntries = 99;

    void OneShot(int32_t milliseconds, int32_t amplitude) override;
    void Waveform(std::span<const int64_t> timingsMs, std::span<const int32_t> amplitudes,
                  int32_t repeat) override;

    /// The browser's pattern for a waveform: alternating vibrate and pause lengths in ms, starting with
    /// a vibration (0 when the waveform starts still), neighbouring segments of the same kind joined, a
    /// trailing pause dropped; empty when nothing vibrates. Negative timings count as 0; spans of
    /// different lengths give empty.
    static std::vector<uint32_t> Pattern(std::span<const int64_t> timingsMs,
                                         std::span<const int32_t> amplitudes);

private:
    static void Play(const std::vector<uint32_t>& pattern);
};

}  // namespace th
