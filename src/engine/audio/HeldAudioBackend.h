#pragma once

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace th {

/// A backend in front of another (the device) that holds every voice asked for (or those it was told
/// to pick) until `Release`, then starts them there in the order they were asked for, and passes
/// everything on from then on.
///
/// Readying a clip for a device can take a long time (the music is synthesized and converted on its
/// first play), and a browser plays nothing before the player's first touch anyway: holding lets the
/// first picture appear before that work. A held voice reads as playing (it will sound), takes volume
/// changes, and a stop forgets it. Its ids are its own, valid before and after `Release`; ids it never
/// gave out are ignored, as on any backend. The device must outlive it. Main thread only.
class HeldAudioBackend : public AudioBackend {
public:
    explicit HeldAudioBackend(AudioBackend& device) : device_(device) {}
    /// Holds only the voices for which `holds` is true (it must not be empty); the others start on the
    /// device at once, held or not.
    HeldAudioBackend(AudioBackend& device, std::function<bool(const VoiceRequest&)> holds)
        : device_(device), holds_(std::move(holds)) {}

    VoiceId Start(const VoiceRequest& request) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    bool IsPlaying(VoiceId voice) const override;
    void Advance(double seconds) override;

    /// Starts the held voices on the device; later calls do nothing.
    void Release();
    bool IsHeld() const { return held_; }

private:
    struct Waiting {
        VoiceId id;
        VoiceRequest request;
    };
    /// Adds `deviceVoice` under a new id of ours; 0 when the device started nothing.
    VoiceId Track(VoiceId deviceVoice);

    AudioBackend& device_;
    std::function<bool(const VoiceRequest&)> holds_;  // empty: every voice
    bool held_ = true;
    std::vector<Waiting> waiting_;
    std::unordered_map<VoiceId, VoiceId> onDevice_;  // our id -> the device's, for voices started there
    VoiceId nextId_ = 1;
};

}  // namespace th
