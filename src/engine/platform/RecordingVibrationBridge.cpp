/*
 * Appends each vibration call to a list, unless a failure is armed, in which case the call uses it
 * up and throws before recording anything.
 */
#include "engine/platform/RecordingVibrationBridge.h"

#include <stdexcept>

namespace th {

void RecordingVibrationBridge::OneShot(int32_t milliseconds, int32_t amplitude) {
    ThrowIfFailing();
    calls_.push_back({Kind::OneShot, {milliseconds}, {amplitude}, -1});
}

void RecordingVibrationBridge::Waveform(std::span<const int64_t> timingsMs,
                                        std::span<const int32_t> amplitudes, int32_t repeat) {
    ThrowIfFailing();
    calls_.push_back({Kind::Waveform,
                      {timingsMs.begin(), timingsMs.end()},
                      {amplitudes.begin(), amplitudes.end()},
                      repeat});
}

void RecordingVibrationBridge::FailNext(std::string message) {
    // Arming again before the next call replaces the earlier message.
    failure_ = std::move(message);
}

void RecordingVibrationBridge::ThrowIfFailing() {
    if (failure_) {
        // The failure is cleared before the throw, so it hits one call only.
        std::string message = std::move(*failure_);
        failure_.reset();
        throw std::runtime_error(message);
    }
}

}  // namespace th
