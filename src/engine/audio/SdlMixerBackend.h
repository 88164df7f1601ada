#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"

struct Mix_Chunk;

namespace th {

/// Sound through SDL2_mixer on the default output device: 44.1 kHz, 16-bit stereo.
///
/// The mixer has `kChannels` channels; the first `kLoopChannels` are kept for looping voices (the
/// music), so a burst of one-shots can never take the music's channel, and one-shots share the rest.
/// When every channel of a kind is busy, a new voice is dropped with a logged warning. Each clip is
/// converted to the device's format once, on its first play, and kept until the backend goes.
///
/// When no device can be opened (no sound card, as on build machines) the constructor logs a warning
/// and the backend behaves as a `SilentAudioBackend` for its whole life. Create and destroy it on the
/// main thread; it starts and stops SDL's audio subsystem itself.
class SdlMixerBackend : public AudioBackend {
public:
    static constexpr int kChannels = 32;
    static constexpr int kLoopChannels = 4;

    SdlMixerBackend();
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    /// True when a device is open; false: everything goes to the silent fallback.
    bool IsOpen() const { return open_; }

    VoiceId Start(const VoiceRequest& request) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    bool IsPlaying(VoiceId voice) const override;
    void Advance(double seconds) override;
    /// true: every sounding voice holds where it is (a suspended game is silent); false: they play on
    /// from there. Held voices still count as playing. Nothing happens without a device.
    void SetPaused(bool paused);

private:
    struct CachedChunk {
        std::shared_ptr<const AudioClip> clip;  // kept alive while its chunk may play
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    int FreeChannel(bool loop) const;
    int ChannelOf(VoiceId voice) const;

    bool open_ = false;
    SilentAudioBackend fallback_;
    std::unordered_map<const AudioClip*, CachedChunk> chunks_;
    std::vector<VoiceId> channelVoice_;  // the voice each channel was last given, 0 when none
    VoiceId nextId_ = 1;
};

}  // namespace th
