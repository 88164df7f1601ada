#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Schema.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

/// A button that flips the sound switch and shows it: a click switches sound on or off and plays the
/// click (heard only when sound has just come on, as the volume is already 0 when it went off), and
/// the icon always shows the current switch.
class SoundBtnUI : public th::Component {
public:
    th::Ref<th::Button> btn;     ///< its click flips the switch
    th::Ref<th::Image> btnImg;   ///< shows the icon
    std::string soundOnSprite;   ///< picture name while sound is on
    std::string soundOffSprite;  ///< picture name while sound is off

    static void Describe(th::Schema<SoundBtnUI>& s);

    /// Wires the click to `btn` (for as long as this component exists).
    void Awake() override;
    /// Once, after every creation routine of the scene: listens to the switch, which at once sets the icon.
    void Start() override;

private:
    void OnClick();
    void UpdateInfo(bool isSoundOn);

    bool firstload = false;
};

}  // namespace game
