#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace th {

/// One sounding clip on a backend; 0 is never a voice.
using VoiceId = uint64_t;

/// What `AudioBackend::Start` should play.
struct VoiceRequest {
    std::shared_ptr<const AudioClip> clip;  ///< never null
    float volume = 1.0f;                    ///< linear gain, 0..1
    bool loop = false;                      ///< repeat seamlessly until stopped
    bool oneShot = false;                   ///< fire-and-forget sound that overlaps others on its output
};

/// Where sound goes: a device (`SdlMixerBackend`) or nowhere (`SilentAudioBackend`, which records).
///
/// Voices are independent: starting one never stops another. A voice that is not looping ends by
/// itself after its clip's length. Ids a backend does not know (ended, stopped, or from another
/// backend) are ignored by `Stop` and `SetVolume` and read as not playing. Main thread only.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Starts a voice; 0 when nothing could start (the reason is logged).
    virtual VoiceId Start(const VoiceRequest& request) = 0;
    virtual void Stop(VoiceId voice) = 0;
    /// Takes effect at once on a sounding voice; `volume` is 0..1.
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    /// Moves the clock of a backend that has none of its own (the device has its own and ignores this),
    /// in real seconds: the frame's unscaled time, so a paused game keeps its music.
    virtual void Advance(double seconds) {}
};

}  // namespace th
