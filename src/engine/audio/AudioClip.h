#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace th {

/// A sound held in memory: signed 16-bit PCM, frames of `Channels()` interleaved samples.
///
/// Clips are made from code (the synthesized clips, test fixtures) and shared read-only as
/// `std::shared_ptr<const AudioClip>`; a backend may keep one alive while it plays. A clip may be
/// made lazily: its shape and length are known at once, its samples are made on the first call of
/// `Samples()`, so that a program that never plays it (the silent backend only reads lengths) never
/// pays for it.
class AudioClip {
public:
    /// `channels` is 1 (mono) or 2 (stereo, left first); `samples.size()` must be a multiple of it.
    /// Invalid shapes are refused with a logged error and give an empty clip of that name.
    AudioClip(std::string name, int32_t sampleRate, int32_t channels, std::vector<int16_t> samples);
    /// A clip of `frameCount` frames whose samples `make` produces on the first call of `Samples()`
    /// (from any thread; it runs once). A maker that gives a different number of samples is logged as
    /// an error and its result cut or padded with silence to the declared length. `frameCount` >= 0.
    AudioClip(std::string name, int32_t sampleRate, int32_t channels, int64_t frameCount,
              std::function<std::vector<int16_t>()> make);

    const std::string& Name() const { return name_; }
    /// Frames per second (Hz).
    int32_t SampleRate() const { return sampleRate_; }
    int32_t Channels() const { return channels_; }
    /// Every sample, made first when the clip is lazy.
    const std::vector<int16_t>& Samples() const;
    int64_t FrameCount() const { return frames_; }
    /// Length in seconds.
    double Length() const { return static_cast<double>(FrameCount()) / sampleRate_; }

private:
    std::string name_;
    int32_t sampleRate_;
    int32_t channels_;
    int64_t frames_ = 0;
    mutable std::vector<int16_t> samples_;
    mutable std::function<std::vector<int16_t>()> make_;
    mutable std::once_flag made_;
};

}  // namespace th
