#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/VibrationBridge.h"

namespace th {

/// Records every call instead of vibrating: the bridge for tests and headless runs. Arguments are kept
/// exactly as given, out-of-range ones included, so tests see what the caller asked for.
class RecordingVibrationBridge : public VibrationBridge {
public:
    enum class Kind { OneShot, Waveform };
    struct Call {
        Kind kind = Kind::OneShot;
        std::vector<int64_t> timingsMs;   ///< a one-shot records its one duration here
        std::vector<int32_t> amplitudes;  ///< a one-shot records its one amplitude here
        int32_t repeat = -1;              ///< -1 for a one-shot
    };

    void OneShot(int32_t milliseconds, int32_t amplitude) override;
    void Waveform(std::span<const int64_t> timingsMs, std::span<const int32_t> amplitudes,
                  int32_t repeat) override;

    /// The next call (one-shot or waveform) throws std::runtime_error with `message` and is not
    /// recorded; the calls after it behave normally again.
    void FailNext(std::string message);
    const std::vector<Call>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }

private:
    void ThrowIfFailing();

    std::vector<Call> calls_;
    std::optional<std::string> failure_;
};

}  // namespace th
