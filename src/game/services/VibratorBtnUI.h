#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace th {
template <class T>
class Schema;
}

namespace game {

/// An optional toggle button that shows the haptics flag `VibratorManager::VibratorEnable`.
///
/// On tablets and music players (`VibratorManager::IsiPadOriPod`) its node is switched off at creation
/// and it never listens. Otherwise a click flips the flag and triggers a light haptic; the trigger
/// restores the saved setting, so the icon ends showing it. The icon listens to the flag from the first
/// frame on (the listener is dropped with this component).
class VibratorBtnUI : public th::Component {
public:
    th::Ref<th::Button> btn;
    th::Ref<th::Image> btnImg;
    /// Picture names of the on and off icons.
    std::string vibratorOnSprite;
    std::string vibratorOffSprite;

    static void Describe(th::Schema<VibratorBtnUI>& s);

    void Awake() override;
    void Start() override;

private:
    void OnClick();
    void UpdateInfo(bool isVibratorEnable);

    bool firstload = false;
};

}  // namespace game
