#pragma once

#include <cstdint>
#include <span>

namespace th {

/// The device's vibration motor.
///
/// A bridge to a native service may fail; it then throws std::runtime_error, and callers that vibrate
/// must catch it (a failed vibration never stops play). A bridge that drives a motor clamps values
/// outside the ranges below; spans of different lengths are a logged error and play nothing. No
/// argument ever crashes a bridge. Main thread only.
class VibrationBridge {
public:
    virtual ~VibrationBridge() = default;

    /// Vibrates for `milliseconds` (> 0) at `amplitude` in 1..255 (255 is the motor's strongest).
    virtual void OneShot(int32_t milliseconds, int32_t amplitude) = 0;
    /// Plays segments one after the other: segment i lasts `timingsMs[i]` ms (>= 0) at `amplitudes[i]`
    /// in 0..255 (0: motor off). Both spans have the same length. `repeat` is -1 to play once, or the
    /// index of the segment to loop back to after the last one.
    virtual void Waveform(std::span<const int64_t> timingsMs, std::span<const int32_t> amplitudes,
                          int32_t repeat) = 0;
};

}  // namespace th
