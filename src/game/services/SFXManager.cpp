/*
 * Plays entries of clip_list by number on the audio output that the base class finds. The static
 * Play reaches the live player through Instance and hands over to PlayClip, which checks the
 * number and the clip before it touches the output.
 */
#include "game/services/SFXManager.h"

#include <string>

#include "engine/audio/AudioClipCodec.h"
#include "engine/platform/Log.h"

namespace game {

void SFXManager::Describe(th::Schema<SFXManager>& s) {
    s.Field("clip_list", &SFXManager::clip_list);
}

void SFXManager::Awake() {
    // Must run first, because it fills audiosource, which is configured below.
    SoundManagerBase::Awake();
    type = AudioType::SFX;
    if (audiosource) {
        audiosource->playOnAwake = false;
        audiosource->loop = false;
    }
}

void SFXManager::PlayClip(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= clip_list.size()) {
        th::Log::Error("SFXManager:PlayClip: there is no sound effect " + std::to_string(index) + " (" +
                       std::to_string(clip_list.size()) + " in clip_list)");
        return;
    }
    const std::shared_ptr<const th::AudioClip>& clip = clip_list[static_cast<size_t>(index)];
    if (!clip) {
        th::Log::Warning("SFXManager:PlayClip: sound effect " + std::to_string(index) + " has no clip");
        return;
    }
    if (audiosource) {
        audiosource->PlayOneShot(clip, 1.0f);
    }
    // Reached without an output too, so this line records the request.
    th::Log::Info("AudioManager:PlaySFX" + clip->Name());
}

void SFXManager::Play(int32_t index) {
    if (SFXManager* player = Instance()) {
        player->PlayClip(index);
    }
}

}  // namespace game
