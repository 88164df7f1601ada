/*
 * Keeps one process-wide sound switch and passes play requests to the current scene's players.
 * Each change goes through `SoundOn(bool)`, which stores the value, sets the volumes and then
 * tells the listeners. Without a facade the switch still works, but no volume is touched.
 */
#include "game/services/AudioManager.h"

#include <string_view>

#include "engine/audio/AudioOutput.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"

namespace game {
namespace {

constexpr std::string_view kSoundOnKey = "SoundOn";

template <class Player>
void SetPlayerVolume(const th::Ref<Player>& player, float volume) {
    // Both links are checked, as a player may exist without an output.
    if (player && player->audiosource) {
        player->audiosource->SetVolume(volume);
    }
}

}  // namespace

void AudioManager::Describe(th::Schema<AudioManager>& s) {
    s.Field("sfxManager", &AudioManager::sfxManager);
    s.Field("bgmManager", &AudioManager::bgmManager);
}

void AudioManager::Awake() {
    // Must come before `SoundOn`, which reaches the players through `Instance`.
    Instance = this;
    // Any stored value other than 1 counts as off and is written back as 0.
    SoundOn(th::Services::GetPrefs().GetInt(kSoundOnKey, 1) == 1);
}

bool AudioManager::SoundOn() {
    return _soundon;
}

void AudioManager::SoundOn(bool value) {
    _soundon = value;
    th::Services::GetPrefs().SetInt(kSoundOnKey, value ? 1 : 0);
    if (AudioManager* facade = Instance.Get()) {
        const float volume = value ? 1.0f : 0.0f;
        SetPlayerVolume(facade->sfxManager, volume);
        SetPlayerVolume(facade->bgmManager, volume);
    }
    // Comes last, so a listener that reads `SoundOn()` gets the new value with the volumes already
    // set.
    OnSwitch.Invoke(value);
}

void AudioManager::Switch() {
    SoundOn(!_soundon);
}

void AudioManager::PlaySFX(int32_t index) {
    AudioManager* facade = Instance.Get();
    if (!facade || !facade->sfxManager) {
        th::Log::Warning("AudioManager:PlaySFX: there is no sound-effect player");
        return;
    }
    facade->sfxManager->PlayClip(index);
}

void AudioManager::PlayBgm(int32_t index) {
    AudioManager* facade = Instance.Get();
    if (!facade || !facade->bgmManager) {
        th::Log::Warning("AudioManager:PlayBgm: there is no music player");
        return;
    }
    facade->bgmManager->PlayBgm(index);
}

void AudioManager::BindEvent(SwitchListener actionEvent) {
    BindEvent(nullptr, std::move(actionEvent));
}

void AudioManager::BindEvent(const th::Object* owner, SwitchListener actionEvent) {
    if (actionEvent) {
        OnSwitch.AddListener(owner, std::move(actionEvent));
    }
    // Runs even for an empty `actionEvent`. Earlier listeners are called again with an unchanged
    // value, so they must tolerate repeats.
    OnSwitch.Invoke(_soundon);
}

void AudioManager::ResetStatics() {
    Instance.Reset();
    OnSwitch.RemoveAllListeners();
    // The stored preference is left alone, so the next `Awake` brings the saved switch back.
    _soundon = false;
}

}  // namespace game
