#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace th {

/// A sound held in memory: signed 16-bit PCM, frames of `Channels()` interleaved samples.
///
/// Clips are made from code (the synthesized clips, test fixtures) and shared read-only as
/// `std::shared_ptr<const AudioClip>`; a backend may keep one alive while it plays.
class AudioClip {
public:
    /// `channels` is 1 (mono) or 2 (stereo, left first); `samples.size()` must be a multiple of it.
    /// Invalid shapes are refused with a logged error and give an empty clip of that name.
    AudioClip(std::string name, int32_t sampleRate, int32_t channels, std::vector<int16_t> samples);

    const std::string& Name() const { return name_; }
    /// Frames per second (Hz).
    int32_t SampleRate() const { return sampleRate_; }
    int32_t Channels() const { return channels_; }
    const std::vector<int16_t>& Samples() const { return samples_; }
    int64_t FrameCount() const { return static_cast<int64_t>(samples_.size()) / channels_; }
    /// Length in seconds.
    double Length() const { return static_cast<double>(FrameCount()) / sampleRate_; }

private:
    std::string name_;
    int32_t sampleRate_;
    int32_t channels_;
    std::vector<int16_t> samples_;
};

}  // namespace th
