/*
 * Builds clips from ready samples or from a maker function, and fills the lazy ones on demand.
 * Both constructors turn an invalid shape into an empty mono clip, so the rate and channel count
 * are positive afterwards. `frames_` is fixed at construction, and `Samples()` makes the data
 * agree with it.
 */
#include "engine/audio/AudioClip.h"

#include "engine/platform/Log.h"

namespace th {

AudioClip::AudioClip(std::string name, int32_t sampleRate, int32_t channels, std::vector<int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {
    // The channel count is tested first, so the modulo cannot divide by zero.
    const bool validShape = (channels_ == 1 || channels_ == 2) && sampleRate_ > 0 &&
                            samples_.size() % static_cast<size_t>(channels_) == 0;
    if (!validShape) {
        Log::Error("AudioClip '" + name_ + "': " + std::to_string(samples_.size()) + " samples at " +
                   std::to_string(sampleRate_) + " Hz in " + std::to_string(channels_) +
                   " channels is not a sound; the clip is empty");
        // A shape the constructor accepts, so that every reader can divide by it.
        sampleRate_ = 44100;
        channels_ = 1;
        samples_.clear();
    }
    // Frames, not samples: 6 stereo samples are 3 frames.
    frames_ = static_cast<int64_t>(samples_.size()) / channels_;
}

AudioClip::AudioClip(std::string name, int32_t sampleRate, int32_t channels, int64_t frameCount,
                     std::function<std::vector<int16_t>()> make)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      frames_(frameCount),
      make_(std::move(make)) {
    if ((channels_ != 1 && channels_ != 2) || sampleRate_ <= 0 || frames_ < 0 || !make_) {
        Log::Error("AudioClip '" + name_ + "': " + std::to_string(frameCount) + " frames at " +
                   std::to_string(sampleRate_) + " Hz in " + std::to_string(channels_) +
                   " channels is not a sound; the clip is empty");
        sampleRate_ = 44100;
        channels_ = 1;
        frames_ = 0;
        // With no maker, `Samples()` returns the empty vector, which matches zero frames.
        make_ = nullptr;
    }
}

const std::vector<int16_t>& AudioClip::Samples() const {
    // Concurrent first callers wait until the one run finishes. If the maker throws, the flag
    // stays unset and the next call tries again.
    std::call_once(made_, [this] {
        if (!make_) {
            return;
        }
        samples_ = make_();
        // Releases whatever the maker captured, as it is not needed again.
        make_ = nullptr;
        const size_t expected = static_cast<size_t>(frames_) * static_cast<size_t>(channels_);
        if (samples_.size() != expected) {
            Log::Error("AudioClip '" + name_ + "': made " + std::to_string(samples_.size()) +
                       " samples where its length says " + std::to_string(expected) +
                       "; cut or padded with silence");
            // `FrameCount()` may already have been read, so the data is fitted to the declared
            // length and not the reverse.
            samples_.resize(expected, 0);
        }
    });
    return samples_;
}

}  // namespace th
