/*
 * Picks a music clip by number and starts it on the inherited audio source. Awake and the static
 * PlayBgmClip both go through PlayBgm, so its range and null checks cover them.
 */
#include "game/services/BGMManager.h"

#include <string>

#include "engine/audio/AudioClipCodec.h"
#include "engine/platform/Log.h"

namespace game {

void BGMManager::Describe(th::Schema<BGMManager>& s) {
    s.Field("bgm_clip_list", &BGMManager::bgm_clip_list);
}

void BGMManager::Awake() {
    SoundManagerBase::Awake();
    type = AudioType::BGM;
    // PlayBgm never sets the loop flag, so it is set here before the first track starts.
    if (audiosource) {
        audiosource->playOnAwake = true;
        audiosource->loop = true;
    }
    PlayBgm(0);
}

void BGMManager::PlayBgm(int32_t index) {
    // With three tracks, 0 to 2 pass; with an empty list even Awake's 0 is refused.
    if (index < 0 || static_cast<size_t>(index) >= bgm_clip_list.size()) {
        th::Log::Error("BGMManager:PlayBgm: there is no track " + std::to_string(index) + " (" +
                       std::to_string(bgm_clip_list.size()) + " in bgm_clip_list)");
        return;
    }
    const std::shared_ptr<const th::AudioClip>& clip = bgm_clip_list[static_cast<size_t>(index)];
    // An empty slot leaves the current track playing.
    if (!clip) {
        th::Log::Warning("BGMManager:PlayBgm: track " + std::to_string(index) + " has no clip");
        return;
    }
    if (audiosource) {
        audiosource->clip = clip;
        audiosource->Play();
    }
    th::Log::Info("AudioManager:PlayBgm" + clip->Name());
}

void BGMManager::PlayBgmClip(int32_t index) {
    if (BGMManager* player = Instance()) {
        player->PlayBgm(index);
    }
}

}  // namespace game
