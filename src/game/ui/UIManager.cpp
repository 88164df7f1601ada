/*
 * Connects the overlay's pages, labels and buttons to the saved data and the game state. Awake
 * looks up the parts and wires the clicks, OnEnable and Start bring the display in line with the
 * saved values, and Update handles the guide tap and the debug keys. Button handlers change the
 * level or a setting first and then refresh what is shown. The list of raycast hits is shared:
 * isRaycastUI fills it and IsOverButton reads it, so they must run in that order.
 */
#include "game/ui/UIManager.h"

#include <array>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/input/Key.h"
#include "engine/platform/Log.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/control/GuideUI.h"
#include "game/core/Data.h"
#include "game/core/GameState.h"
#include "game/core/LevelManager.h"
#include "game/encounters/MultipleUI.h"
#include "game/services/DevKeys.h"
#include "game/services/HapticTypes.h"
#include "game/services/VibratorManager.h"
#include "game/troops/PeopleTroops.h"

namespace game {
namespace {

constexpr int32_t kLight = static_cast<int32_t>(HapticTypes::LightImpact);

// A null page, a missing child and a child without a Button all end in the same logged error and a
// null result, so callers need only test the pointer.
th::Button* PageButton(const th::Ref<th::Node>& page, const char* pageName) {
    th::Node* node = page.Get();
    th::Node* child = node ? node->Find("Button") : nullptr;
    th::Button* button = child ? child->GetComponent<th::Button>() : nullptr;
    if (!button) {
        th::Log::Error(std::string("UIManager: the ") + pageName +
                       " page has no child \"Button\" with a Button");
    }
    return button;
}

th::Image* ChildImage(th::Node* parent, const char* name) {
    th::Node* child = parent ? parent->Find(name) : nullptr;
    th::Image* image = child ? child->GetComponent<th::Image>() : nullptr;
    if (!image) {
        th::Log::Error(std::string("UIManager: the vibration button has no child \"") + name +
                       "\" with an Image");
    }
    return image;
}

}  // namespace

void UIManager::Describe(th::Schema<UIManager>& s) {
    s.Field("VIB_Btn", &UIManager::VIB_Btn);
    s.Field("levelTxt", &UIManager::levelTxt);
    s.Field("diamondsCount", &UIManager::diamondsCount);
    s.Field("diamondsIcon", &UIManager::diamondsIcon);
    // The keys guideUI and guideUi differ only in the case of the last letter but name different
    // members: the first is the page's node, the second a GuideUI component.
    s.Field("guideUI", &UIManager::guideUI);
    s.Field("guideUi", &UIManager::guideUi);
    s.Field("passUI", &UIManager::passUI);
    s.Field("failUI", &UIManager::failUI);
    s.Field("failEffect", &UIManager::failEffect);
    s.Field("successEffect", &UIManager::successEffect);
    s.Field("multipleUi", &UIManager::multipleUi);
    s.Field("passLevelTxt", &UIManager::passLevelTxt);
    s.Field("failReasonTxt", &UIManager::failReasonTxt);
    s.Field("passCrowdTxt", &UIManager::passCrowdTxt);
}

void UIManager::Awake() {
    th::Node& node = GetNode();
    th::Node* esNode = node.Find("EventSystem");
    _es = esNode ? esNode->GetComponent<th::EventSystem>() : nullptr;
    if (!_es) {
        th::Log::Error("UIManager: no child \"EventSystem\" with an EventSystem");
    }
    _gr = GetComponent<th::GraphicRaycaster>();
    if (!_gr) {
        th::Log::Error("UIManager: no GraphicRaycaster on '" + node.Name() + "'");
    }
    th::Node* parent = node.Parent();
    // Without a camera on the parent this stays null, and GetDiamondsIconViewPos then leaves z at
    // 0.
    uiCamera = parent ? parent->GetComponent<th::Camera>() : nullptr;

    th::Button* vib = VIB_Btn.Get();
    // With no vibration button the parent passed is null, so both lookups log their error and both
    // images stay null, which ShowVibImages accepts.
    _imageVibOn = ChildImage(vib ? &vib->GetNode() : nullptr, "VIB_on");
    _imageVibOff = ChildImage(vib ? &vib->GetNode() : nullptr, "VIB_off");
    if (vib) {
        // Clearing first also matters if Awake runs again: two copies of this handler would flip
        // the setting twice per click and leave it unchanged.
        vib->onClick.RemoveAllListeners();
        vib->onClick.AddListener(this, [this] { OnClickVibBtn(); });
    }
    _nextBtn = PageButton(passUI, "success");
    if (th::Button* next = _nextBtn.Get()) {
        next->onClick.RemoveAllListeners();
        next->onClick.AddListener(this, [this] { OnClickNextBtn(); });
    }
    _contineBtn = PageButton(failUI, "fail");
    if (th::Button* retry = _contineBtn.Get()) {
        retry->onClick.RemoveAllListeners();
        retry->onClick.AddListener(this, [this] { OnClickContineBtn(); });
    }
    if (GuideUI* hand = guideUi.Get()) {
        hand->GetNode().SetActive(false);
    }
}

void UIManager::OnEnable() {
    // The images are found in Awake, so this has an effect only after it. The setting is read
    // afresh each time the component is enabled.
    ShowVibImages(Data::IsVibOn());
}

void UIManager::Start() {
    CloseAll();
    ShowGuidePage();
    UpdateLevelText();
    UpdateDiamondsCount();
}

void UIManager::Update() {
    th::Input& input = GetScene().GetInput();
    // Any UI element but a button counts as the guide tap: a button does its own job and no more.
    const th::Node* guide = guideUI.Get();
    // The order of these tests matters. The raycast runs only on a press while the guide is
    // waiting, and IsOverButton comes last because it reads the hits that isRaycastUI has just
    // stored.
    if (guide && guide->ActiveSelf() && GameState::IsStateNone() && input.GetPointerDown() && isRaycastUI() &&
        !IsOverButton()) {
        CloseGuidePage();
        GameState::GameStart();
    }
    if (DevKeys::KeyDown(input, th::Key::Num1)) {
        ShowFailPage();
    }
    if (DevKeys::KeyDown(input, th::Key::Num2)) {
        ShowSuccessPage();
    }
    if (DevKeys::KeyDown(input, th::Key::Num3)) {
        const th::Node* page = guideUI.Get();
        if (page && page->ActiveSelf()) {
            // Unlike the guide tap, the key does not call GameStart, so the game state stays as it
            // was.
            CloseGuidePage();
        } else {
            ShowGuidePage();
        }
    }
}

bool UIManager::isRaycastUI() {
    th::GraphicRaycaster* raycaster = _gr.Get();
    if (!raycaster) {
        return false;
    }
    // Hits of an earlier press must not count for this one. The new ones stay in the member
    // afterwards for IsOverButton.
    _hits.clear();
    raycaster->Raycast(GetScene().GetInput().PointerPosition(), _hits);
    return !_hits.empty();
}

// Looks upwards from each hit, so a press on a label or icon inside a button counts as the button.
// All hits are searched, not just the first, so a button lying under another element counts too.
bool UIManager::IsOverButton() const {
    for (const th::RaycastResult& hit : _hits) {
        if (hit.node && hit.node->GetComponentInParent<th::Button>()) {
            return true;
        }
    }
    return false;
}

// Averages two opposite corners to get the icon's centre in pixels, then divides by the screen
// size. On a 1000 x 2000 screen, corners (900, 1800) and (1000, 1900) give the centre (950, 1850)
// and the result (0.95, 0.925). Without an icon it returns the middle of the screen.
glm::vec3 UIManager::GetDiamondsIconViewPos() {
    th::Image* icon = diamondsIcon.Get();
    th::RectTransform* rect = icon ? icon->GetRectTransform() : nullptr;
    if (!rect) {
        return {0.5f, 0.5f, 0.0f};
    }
    std::array<glm::vec2, 4> corners;
    rect->GetWorldCorners(corners);
    const glm::vec2 screen = (corners[0] + corners[2]) * 0.5f;
    glm::vec3 view{screen / th::Screen::Size(), 0.0f};
    const th::Canvas* canvas = th::Canvas::Of(icon->GetNode());
    const th::Camera* camera = uiCamera.Get();
    // Depth has a meaning only when the canvas is drawn by a camera. The pixel is then placed in
    // the world through the canvas and measured from the UI camera.
    if (canvas && camera && canvas->RenderCamera()) {
        view.z = camera->WorldToViewportPoint(canvas->ScreenToWorldPoint(screen)).z;
    }
    return view;
}

void UIManager::UpdateDiamondsCount() {
    if (th::Text* count = diamondsCount.Get()) {
        count->text = std::to_string(Data::GetCoin());
    }
}

// The sum is done unsigned because signed overflow is undefined in C++. Index 0 gives "LEVEL 1",
// -1 gives "LEVEL 0" and 2147483647 gives "LEVEL -2147483648".
std::string UIManager::LevelLabel() {
    // The saved index is any 32-bit value; the label's number wraps as the index does.
    const auto shown = static_cast<int32_t>(static_cast<uint32_t>(Data::GetCurLevel()) + 1u);
    return "LEVEL " + std::to_string(shown);
}

void UIManager::UpdateLevelText() {
    if (th::Text* label = levelTxt.Get()) {
        label->text = LevelLabel();
    }
}

std::string UIManager::CrowdLabel(int32_t soldiers) {
    return soldiers == 1 ? "1 SOLDIER LEFT" : std::to_string(soldiers) + " SOLDIERS LEFT";
}

// Fills the texts before switching the page on, so it never appears with the words of an earlier
// win. The level line reads the saved index at this moment, so call this before that index moves
// on.
void UIManager::ShowSuccessPage() {
    if (th::Text* label = passLevelTxt.Get()) {
        label->text = LevelLabel();
    }
    if (th::Text* crowd = passCrowdTxt.Get()) {
        // The crowd of the level being played; none (a debug key outside a level) leaves the line empty.
        const PeopleTroops* troops = GetScene().FindFirst<PeopleTroops>();
        crowd->text = troops ? CrowdLabel(troops->GetBaseCount()) : std::string();
    }
    SetActive(successEffect, true);
    SetActive(passUI, true);
}

void UIManager::ShowFailPage() {
    if (th::Text* label = failReasonTxt.Get()) {
        label->text = LossReasonText(GameState::LastLossReason());
    }
    SetActive(failEffect, true);
    SetActive(failUI, true);
}

const char* UIManager::LossReasonText(GameState::LossReason reason) {
    switch (reason) {
        case GameState::LossReason::Sunk:
            return "Sunk";
        case GameState::LossReason::Outnumbered:
            return "Outnumbered";
        case GameState::LossReason::BossWon:
            return "The boss won";
    }
    // A reason without a case above ends here, and the fail page's line is then blank.
    return "";
}

void UIManager::ShowGuidePage() {
    SetActive(guideUI, true);
}

void UIManager::CloseGuidePage() {
    SetActive(guideUI, false);
}

void UIManager::CloseAll() {
    SetActive(passUI, false);
    SetActive(failUI, false);
    SetActive(failEffect, false);
    SetActive(successEffect, false);
}

// Switching off returns early and gives no haptic; only switching on reaches the trigger.
void UIManager::OnClickVibBtn() {
    if (Data::IsVibOn()) {
        ShowVibImages(false);
        Data::SetVib(false);
        return;
    }
    ShowVibImages(true);
    Data::SetVib(true);
    // The trigger reads the saved switch, so this first haptic of the new setting plays.
    VibratorManager::Trigger(kLight);
}

void UIManager::OnClickNextBtn() {
    VibratorManager::Trigger(kLight);
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->NextLevel();
    }
    // The label is built from the saved index, so it is refreshed only after the level manager has
    // been asked for the next level.
    UpdateLevelText();
    CloseAll();
    GameState::GameStart();
}

// The level stays the same, so the level label is not refreshed here as it is in OnClickNextBtn.
// Without a level manager the pages still close and the game state is still set.
void UIManager::OnClickContineBtn() {
    VibratorManager::Trigger(kLight);
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->RestLevel();
    }
    CloseAll();
    GameState::GameStart();
}

void UIManager::ShowVibImages(bool on) {
    if (th::Image* image = _imageVibOn.Get()) {
        image->SetEnabled(on);
    }
    if (th::Image* image = _imageVibOff.Get()) {
        image->SetEnabled(!on);
    }
}

// Unassigned nodes are skipped, so callers can pass optional pages and effects without testing
// them.
void UIManager::SetActive(const th::Ref<th::Node>& node, bool active) {
    if (th::Node* n = node.Get()) {
        n->SetActive(active);
    }
}

}  // namespace game
