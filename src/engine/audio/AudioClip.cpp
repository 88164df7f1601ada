#include "engine/audio/AudioClip.h"

#include "engine/platform/Log.h"

namespace th {

AudioClip::AudioClip(std::string name, int32_t sampleRate, int32_t channels, std::vector<int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {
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
}

}  // namespace th
