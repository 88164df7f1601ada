/*
 * Connects a button to AudioManager's sound switch. A click goes out to AudioManager, and the icon
 * changes only when the switch calls back into UpdateInfo, so no copy of the sound state is kept
 * here.
 */
#include "game/services/SoundBtnUI.h"

#include "game/services/AudioManager.h"

namespace game {

void SoundBtnUI::Describe(th::Schema<SoundBtnUI>& s) {
    s.Field("btn", &SoundBtnUI::btn);
    s.Field("btnImg", &SoundBtnUI::btnImg);
    s.Field("soundOnSprite", &SoundBtnUI::soundOnSprite);
    s.Field("soundOffSprite", &SoundBtnUI::soundOffSprite);
}

void SoundBtnUI::Awake() {
    if (btn) {
        btn->onClick.AddListener(this, [this] { OnClick(); });
    }
    firstload = true;
}

void SoundBtnUI::Start() {
    if (firstload) {
        firstload = false;
        // The switch's listeners outlive the scene; this one goes quiet once the button is destroyed.
        AudioManager::BindEvent(this, [this](bool isSoundOn) { UpdateInfo(isSoundOn); });
    }
}

void SoundBtnUI::OnClick() {
    AudioManager::Switch();
    // Comes after the flip, so the new switch state decides whether it is heard.
    AudioManager::PlaySFX(0);
}

void SoundBtnUI::UpdateInfo(bool isSoundOn) {
    if (btnImg) {
        btnImg->sprite = isSoundOn ? soundOnSprite : soundOffSprite;
    }
}

}  // namespace game
