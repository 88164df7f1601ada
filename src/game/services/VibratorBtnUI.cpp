/*
 * Ties a button and its icon to VibratorManager's flag. Awake wires the click and sets firstload,
 * Start uses that up to subscribe once, and icon changes then arrive through UpdateInfo.
 */
#include "game/services/VibratorBtnUI.h"

#include "engine/core/Node.h"
#include "engine/core/Schema.h"
#include "engine/platform/Log.h"
#include "game/services/HapticTypes.h"
#include "game/services/VibratorManager.h"

namespace game {

void VibratorBtnUI::Describe(th::Schema<VibratorBtnUI>& s) {
    s.Field("btn", &VibratorBtnUI::btn);
    s.Field("btnImg", &VibratorBtnUI::btnImg);
    s.Field("vibratorOnSprite", &VibratorBtnUI::vibratorOnSprite);
    s.Field("vibratorOffSprite", &VibratorBtnUI::vibratorOffSprite);
}

void VibratorBtnUI::Awake() {
    if (VibratorManager::IsiPadOriPod()) {
        // Returning here leaves firstload false, so Start does not subscribe either.
        GetNode().SetActive(false);
        return;
    }
    if (th::Button* button = btn.Get()) {
        button->onClick.AddListener(this, [this] { OnClick(); });
    } else {
        th::Log::Error("VibratorBtnUI on '" + GetNode().Name() + "' has no button to listen to");
    }
    firstload = true;
}

void VibratorBtnUI::Start() {
    if (!firstload) {
        return;
    }
    firstload = false;
    VibratorManager::BindEvent(this, [this](bool on) { UpdateInfo(on); });
}

void VibratorBtnUI::OnClick() {
    VibratorManager::Switch();
    // Trigger copies the saved setting over the flag just flipped, so the listeners run twice per
    // click: with the setting on, the icon goes off, then on again.
    VibratorManager::Trigger(static_cast<int32_t>(HapticTypes::LightImpact));
}

void VibratorBtnUI::UpdateInfo(bool isVibratorEnable) {
    th::Image* image = btnImg.Get();
    if (!image) {
        return;
    }
    image->sprite = isVibratorEnable ? vibratorOnSprite : vibratorOffSprite;
}

}  // namespace game
