#include "game/encounters/CoinCollect.h"

#include <algorithm>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Schema.h"
#include "engine/ui/Text.h"
#include "game/core/Data.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

// Seconds of game time between two steps of the countdown; a routine resumes at most once a frame.
constexpr float kStepSeconds = 0.01f;

}  // namespace

void CoinCollect::Describe(th::Schema<CoinCollect>& s) {
    s.Field("num", &CoinCollect::num);
}

void CoinCollect::OnEnable() {
    curNum = num;
    _text = GetNode().GetComponentInChildren<th::Text>();
    Show();
    StartRoutine(Collect(kStepSeconds));
}

void CoinCollect::OnDisable() {
    if (curNum <= 0) {
        return;
    }
    Data::UpdateCoin(curNum);
    curNum = 0;
    Show();
    // A label going away with its scene or page must not bring up a manager there.
    if (!GetNode().IsDestroying()) {
        if (UIManager* ui = UIManager::Instance()) {
            ui->UpdateDiamondsCount();
        }
    }
}

th::Routine CoinCollect::Collect(float deleyTime) {
    while (curNum > 0) {
        co_await th::WaitSeconds{deleyTime};
        --curNum;
        Data::UpdateCoin(1);
        if (UIManager* ui = UIManager::Instance()) {
            ui->UpdateDiamondsCount();
        }
        Show();
    }
}

void CoinCollect::Show() {
    if (th::Text* text = _text.Get()) {
        const int32_t paid = std::max(num, 0) - std::max(curNum, 0);
        text->text = "+" + std::to_string(paid);
    }
}

}  // namespace game
