/*
 * Drives one main voice and a list of one-shot voices on the current backend, keeping only their
 * ids. Starting needs a clip and an enabled output; disabling stops and forgets the voices.
 */
#include "engine/audio/AudioOutput.h"

#include <algorithm>

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioClock.h"
#include "engine/audio/AudioServices.h"
#include "engine/core/Scene.h"

namespace th {
namespace {

float Unit(float value) {
    // NaN fails both comparisons and ends at 0, never reaching the mixer.
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
}

}  // namespace

void AudioOutput::Describe(Schema<AudioOutput>& s) {
    s.Field("clip", &AudioOutput::clip);
    s.Field("volume", &AudioOutput::volume_).Min(0).Max(1);
    s.Field("loop", &AudioOutput::loop);
    s.Field("playOnAwake", &AudioOutput::playOnAwake);
}

void AudioOutput::SetVolume(float volume) {
    volume_ = Unit(volume);
    AudioBackend& backend = AudioServices::GetBackend();
    if (mainVoice_ != 0) {
        backend.SetVolume(mainVoice_, volume_);
    }
    // The stored scale lets the gain be worked out afresh: volume 0.5 with scale 0.4 gives 0.2,
    // and a later volume of 1 gives 0.4.
    for (const OneShot& shot : oneShots_) {
        backend.SetVolume(shot.voice, volume_ * shot.volumeScale);
    }
}

void AudioOutput::Play() {
    if (!clip || !IsActiveAndEnabled()) {
        return;
    }
    AudioBackend& backend = AudioServices::GetBackend();
    // The id may be 0 or belong to an ended voice; `Stop` ignores both.
    backend.Stop(mainVoice_);
    // A failed start stores 0, which reads as not playing.
    mainVoice_ = backend.Start({clip, volume_, loop, false});
}

void AudioOutput::Stop() {
    AudioServices::GetBackend().Stop(mainVoice_);
    mainVoice_ = 0;
}

bool AudioOutput::IsPlaying() const {
    // The id stays set after a clip ends by itself, so the backend has to be asked too.
    return mainVoice_ != 0 && AudioServices::GetBackend().IsPlaying(mainVoice_);
}

void AudioOutput::PlayOneShot(std::shared_ptr<const AudioClip> oneShotClip, float volumeScale) {
    if (!oneShotClip || !IsActiveAndEnabled()) {
        return;
    }
    AudioBackend& backend = AudioServices::GetBackend();
    // Ended one-shots are forgotten here, so the list stays as long as the overlap, not the history.
    std::erase_if(oneShots_, [&backend](const OneShot& shot) { return !backend.IsPlaying(shot.voice); });
    const float scale = Unit(volumeScale);
    const VoiceId voice = backend.Start({std::move(oneShotClip), volume_ * scale, false, true});
    // A voice that failed to start has nothing to adjust or stop later.
    if (voice != 0) {
        oneShots_.push_back({voice, scale});
    }
}

void AudioOutput::Awake() {
    // Asking for the service is enough to have the scene's clock running.
    GetScene().Service<AudioClock>();
}

void AudioOutput::OnEnable() {
    if (playOnAwake && !IsPlaying()) {
        Play();
    }
}

void AudioOutput::OnDisable() {
    AudioBackend& backend = AudioServices::GetBackend();
    // Clears the main voice id, so `OnEnable` finds nothing playing and can start again.
    Stop();
    for (const OneShot& shot : oneShots_) {
        backend.Stop(shot.voice);
    }
    oneShots_.clear();
}

}  // namespace th
