#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RaycastResult.h"
#include "engine/ui/Text.h"
#include "game/core/GameState.h"
#include "game/core/MonoSingleton.h"

namespace th {
template <class T>
class Schema;
}

namespace game {

class GuideUI;
class MultipleUI;

/// The screen overlay, on the UI canvas node; one per scene (`UIManager::Instance()`), living as long
/// as the scene.
///
/// Page flow: at the first frame the result pages are off, the guide page on and the level label shows
/// the saved level and the saved coins. A press on any UI element but a button (the guide page itself,
/// say) while the guide page is on and the state is `None` closes the guide and sets `Start`; a press on
/// a HUD button only does what the button does. The game loop shows the success or fail page 2 s after a
/// level ends; their buttons load the next or the same level, close both pages and their effects and set
/// `Start`. Debug keys: 1 shows the fail page, 2 the success page, 3 toggles the guide page.
///
/// Expected scene set-up: an "EventSystem" child, a `GraphicRaycaster` on the own node, a `Camera` on
/// the parent node (the UI camera), "VIB_on" and "VIB_off" children under `VIB_Btn`, a "Button" child
/// with a `Button` under `passUI` and under `failUI`. Anything missing is logged once at creation and
/// the features that need it do nothing.
class UIManager : public MonoSingleton<UIManager> {
public:
    /// The vibration switch (the saved "VIB" setting).
    th::Ref<th::Button> VIB_Btn;
    /// The level label: "LEVEL " + (saved index + 1).
    th::Ref<th::Text> levelTxt;
    /// The coin count.
    th::Ref<th::Text> diamondsCount;
    /// Where collected diamonds fly to.
    th::Ref<th::Image> diamondsIcon;
    /// The guide page, shown at the first frame until the first tap.
    th::Ref<th::Node> guideUI;
    /// The tutorial's hand; switched off at creation, switched on by the level's `Guide`.
    th::Ref<GuideUI> guideUi;
    /// The success page; its child "Button" is the next-level button.
    th::Ref<th::Node> passUI;
    /// The fail page; its child "Button" is the retry button.
    th::Ref<th::Node> failUI;
    /// Shown with the fail page.
    th::Ref<th::Node> failEffect;
    /// Shown with the success page.
    th::Ref<th::Node> successEffect;
    /// The success page's level line: "LEVEL " + the won level's number; may be empty.
    th::Ref<th::Text> passLevelTxt;
    /// The fail page's reason line ("Sunk", "Outnumbered", "The boss won"); may be empty.
    th::Ref<th::Text> failReasonTxt;
    /// The success page's line of the crowd that finished the level ("12 SOLDIERS LEFT"); may be empty.
    th::Ref<th::Text> passCrowdTxt;
    /// The bonus pin meter; only held here, for the level's meter triggers to find.
    th::Ref<MultipleUI> multipleUi;

    static void Describe(th::Schema<UIManager>& s);

    /// Finds the event system, ray caster, UI camera, vibration images and page buttons, wires the
    /// buttons (replacing any click listeners they had) and switches the tutorial's hand off.
    void Awake() override;
    /// Shows the vibration image matching the saved setting.
    void OnEnable() override;
    /// `CloseAll`, `ShowGuidePage`, `UpdateLevelText`, `UpdateDiamondsCount`.
    void Start() override;
    /// The guide tap, then the debug keys.
    void Update() override;

    /// True when the pointer is over at least one raycast target of this canvas now.
    bool isRaycastUI();
    /// The diamond icon's centre in the viewport of the UI camera: x, y in 0..1 from the bottom left
    /// of the screen, z the distance from the UI camera (0 when the canvas is an overlay).
    glm::vec3 GetDiamondsIconViewPos();
    /// Shows the stored coin total.
    void UpdateDiamondsCount();
    /// Shows "LEVEL " + (saved index + 1, wrapping); the tutorial is 1.
    void UpdateLevelText();
    /// "LEVEL " + (saved index + 1, wrapping).
    static std::string LevelLabel();
    /// The success page's crowd line for `soldiers` left.
    static std::string CrowdLabel(int32_t soldiers);
    /// Switches the success effect on, then the success page, naming the level just won.
    void ShowSuccessPage();
    /// Switches the fail effect on, then the fail page, with the reason of the last loss.
    void ShowFailPage();
    /// The fail page's words for a loss reason.
    static const char* LossReasonText(GameState::LossReason reason);
    void ShowGuidePage();

private:
    /// True when one of the hits of the last `isRaycastUI` is a button or inside one.
    bool IsOverButton() const;
    void CloseGuidePage();
    /// Switches off both result pages and both effects; the guide page is left alone.
    void CloseAll();
    void OnClickVibBtn();
    void OnClickNextBtn();
    void OnClickContineBtn();
    void ShowVibImages(bool on);
    static void SetActive(const th::Ref<th::Node>& node, bool active);

    th::Ref<th::EventSystem> _es;
    th::Ref<th::GraphicRaycaster> _gr;
    th::Ref<th::Image> _imageVibOn;
    th::Ref<th::Image> _imageVibOff;
    th::Ref<th::Camera> uiCamera;
    th::Ref<th::Button> _nextBtn;
    th::Ref<th::Button> _contineBtn;
    std::vector<th::RaycastResult> _hits;
};

}  // namespace game
