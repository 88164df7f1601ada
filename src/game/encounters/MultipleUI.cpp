/*
 * Runs a sweeping pin and turns its resting place into a bonus. Awake finds the parts and fills
 * the bonus table, Play sets _isPlay, and Update moves the pin through AutoMove while that flag
 * holds. Stop clears the flag, looks the pin's x up in the zone marks, and reports the bonus
 * before hiding the meter. The index of addNums is the zone number throughout, shared by the
 * labels and the marks.
 */
#include "game/encounters/MultipleUI.h"

#include <algorithm>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/platform/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

namespace {

constexpr size_t kZoneCount = std::tuple_size_v<decltype(MultipleUI::addNums)>;

// A missing child is logged and returned as null, so callers must cope with an empty reference.
th::RectTransform* ChildRect(const th::Node& node, const char* name) {
    th::Node* child = node.Find(name);
    th::RectTransform* rect = child ? child->GetComponent<th::RectTransform>() : nullptr;
    if (!rect) {
        th::Log::Error("MultipleUI '" + node.Name() + "': no child \"" + name + "\" with a RectTransform");
    }
    return rect;
}

}  // namespace

void MultipleUI::Describe(th::Schema<MultipleUI>& s) {
    s.Field("limiMinX", &MultipleUI::limiMinX).Unit("canvas units");
    s.Field("limiMaxX", &MultipleUI::limiMaxX).Unit("canvas units");
    s.Field("separationMarkValues", &MultipleUI::separationMarkValues)
        .Doc("zone boundaries on the pin's x, rising; entries 1, 2 and 3 are used");
    s.Field("resultTxt", &MultipleUI::resultTxt).Doc("shows the won bonus for a moment");
}

std::array<int32_t, 4> MultipleUI::BonusAtCreation() {
    return {10, 20, 50, 40};
}

void MultipleUI::Awake() {
    // Must come before SetAddNum, which writes the bonuses into the labels collected here.
    Initialize();
    const std::array<int32_t, 4> bonus = BonusAtCreation();
    // The parameters run from largest to smallest bonus, not by zone; SetAddNum puts them back in
    // zone order, giving addNums 10, 20, 50, 40.
    SetAddNum(bonus[2], bonus[3], bonus[1], bonus[0]);
    // With three entries, for instance, the lookup ends at index 2 and the fourth bonus is out of
    // reach.
    if (separationMarkValues.size() < kZoneCount) {
        th::Log::Error("MultipleUI '" + GetNode().Name() + "': separationMarkValues has " +
                       std::to_string(separationMarkValues.size()) +
                       " entries, the zones need entries 1 to 3; a zone without its mark is never won");
    }
}

void MultipleUI::Update() {
    if (_isPlay) {
        AutoMove();
    }
}

void MultipleUI::Initialize() {
    // Cleared up front so that a missing strip leaves no labels from an earlier call.
    texts.clear();
    const th::Node& node = GetNode();
    pinRectTran = ChildRect(node, "pin");
    sliderArea = ChildRect(node, "sliderArea");
    if (th::RectTransform* strip = sliderArea.Get()) {
        std::vector<th::Text*> found;
        strip->GetNode().GetComponentsInChildren<th::Text>(found);
        texts.assign(found.begin(), found.end());
    }
}

void MultipleUI::SetAddNum(int32_t maxValue, int32_t lessMaxValue, int32_t moreThanless, int32_t less) {
    addNums = {less, moreThanless, maxValue, lessMaxValue};
    if (texts.size() > kZoneCount) {
        th::Log::Error("MultipleUI '" + GetNode().Name() + "': the strip holds " +
                       std::to_string(texts.size()) + " texts, only the first " + std::to_string(kZoneCount) +
                       " show a bonus");
    }
    const size_t labelled = std::min(texts.size(), kZoneCount);
    for (size_t i = 0; i < labelled; ++i) {
        if (th::Text* label = texts[i].Get()) {
            label->text = "+" + std::to_string(addNums[i]);
        }
    }
}

void MultipleUI::Play() {
    GetNode().SetActive(true);
    _isPlay = true;
}

void MultipleUI::Stop(const std::function<void(int32_t)>& callBack) {
    // The sweep ends before the pin is read, and callBack already sees IsPlay() as false.
    _isPlay = false;
    const th::RectTransform* pin = pinRectTran.Get();
    const int32_t bonus = pin ? GetMultipleByPinValue(pin->anchoredPosition.x) : 0;
    if (callBack) {
        callBack(bonus);
    }
    if (th::Text* result = resultTxt.Get()) {
        result->text = "+" + std::to_string(bonus);
        th::Node& node = result->GetNode();
        node.SetActive(true);
        const th::Ref<th::Node> shown(&node);
        // Holds a Ref and not a bare pointer, since the label's node may be gone when the time is
        // up.
        GetScene().Timers().After(kResultSeconds, &node, [shown] {
            if (th::Node* n = shown.Get()) {
                n->SetActive(false);
            }
        });
    }
    GetNode().SetActive(false);
}

// Walks right while the next mark is at or below the value. With marks 0, -100, 0, 100 a pin at 0
// passes entries 1 and 2, stops before 100, and wins addNums[2].
int32_t MultipleUI::GetMultipleByPinValue(float value) const {
    // Zone k + 1 starts at mark k + 1; the first zone has no lower boundary.
    size_t zone = 0;
    // The size checks come first, so a short list ends the walk instead of being read past its
    // end.
    while (zone + 1 < kZoneCount && zone + 1 < separationMarkValues.size() &&
           value >= static_cast<float>(separationMarkValues[zone + 1])) {
        ++zone;
    }
    return addNums[zone];
}

void MultipleUI::AutoMove() {
    th::RectTransform* pin = pinRectTran.Get();
    if (!pin) {
        return;
    }
    constexpr double kStepsPerSecond = 60.0;
    // Frame time counted in sixtieths of a second: a 1/30 s frame gives 2 steps, so 8 units at
    // speed 4.
    const auto steps = static_cast<float>(GetScene().GetTime().UnscaledDeltaTime() * kStepsPerSecond);
    float x = pin->anchoredPosition.x + speed * steps;
    // Overshoot is dropped, not reflected: from 206, a step of 8 reaches 214, so speed turns to -4
    // and the pin is set to 210. Left at 214, a shorter next step could still end beyond 210 and
    // turn the pin outwards again.
    if (x >= limiMaxX) {
        speed = -speed;
    } else if (x <= limiMinX) {
        speed = -speed;
    }
    // Not std::clamp: ends set the wrong way round must not be undefined behaviour.
    x = std::min(std::max(x, limiMinX), limiMaxX);
    pin->anchoredPosition.x = x;
}

}  // namespace game
