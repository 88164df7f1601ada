#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Schema.h"

namespace th {

/// A scene object's sound source, playing on `AudioServices::GetBackend()`.
///
/// It has one main voice (`Play` / `Stop` / `IsPlaying`: the `clip`, looping when `loop`) and any number
/// of one-shots (`PlayOneShot`), which overlap each other and the main voice and end by themselves.
/// `Volume` scales every voice of the output and reaches sounding voices at once, so an output at volume
/// 0 keeps playing, unheard, and is heard again when the volume comes back.
///
/// An output only sounds while it is active and enabled: `Play` and `PlayOneShot` do nothing otherwise,
/// switching it off stops every voice, and `playOnAwake` starts the main voice each time it is switched
/// on (including at creation), unless that voice is already playing.
class AudioOutput : public Component {
public:
    /// The main voice's sound; a change is heard from the next `Play`. Designer files name a
    /// registered clip ("click"); null: nothing to play.
    std::shared_ptr<const AudioClip> clip;
    /// The main voice repeats until stopped; read by `Play`.
    bool loop = false;
    /// `Play` each time the output is switched on.
    bool playOnAwake = true;

    static void Describe(Schema<AudioOutput>& s);

    /// Linear gain of every voice of this output, 0..1 (1 at creation).
    float Volume() const { return volume_; }
    /// Clamped to 0..1 (NaN reads as 0), and applied at once to the voices that are sounding.
    void SetVolume(float volume);

    /// Starts `clip` from its beginning on the main voice, replacing what the main voice played.
    /// One-shots go on. Nothing happens without a clip or while the output is switched off.
    void Play();
    /// Stops the main voice; one-shots go on.
    void Stop();
    /// True while the main voice sounds (a clip that does not loop stops by itself at its end).
    bool IsPlaying() const;
    /// Plays `oneShotClip` once at `Volume() * volumeScale` (volumeScale clamped to 0..1), overlapping
    /// whatever else sounds. Nothing happens without a clip or while the output is switched off.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShotClip, float volumeScale = 1.0f);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct OneShot {
        VoiceId voice;
        float volumeScale;
    };
    float volume_ = 1.0f;
    VoiceId mainVoice_ = 0;
    std::vector<OneShot> oneShots_;
};

}  // namespace th
