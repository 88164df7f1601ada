/*
 * Animates a hand that shows an aiming drag and reports the matching aim vector frame by frame.
 * `Play` builds one tween sequence that moves the hand and turns its pivot; `Update` does not
 * animate but reads where the tweens have put them and sends the result to `mDir`. `_isPlay` opens
 * and closes that stream, and `End` closes it when the sequence is done.
 */
#include "game/control/GuideUI.h"

#include <cmath>
#include <utility>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {
namespace {

// The swing time is used three times, so one run takes 0.5 + 0.3 + 3 x 0.5 + 0.3 = 2.6 s.
constexpr double kPullSeconds = 0.5;
constexpr double kPauseSeconds = 0.3;
constexpr double kSwingSeconds = 0.5;
constexpr double kHoldSeconds = 0.3;

}  // namespace

void GuideUI::Describe(th::Schema<GuideUI>& s) {
    s.Field("centerTran", &GuideUI::centerTran).Doc("the pivot that turns; the hand hangs under it");
    s.Field("hand", &GuideUI::hand);
    s.Field("downPosTran", &GuideUI::downPosTran).Doc("its anchored height is how far down the hand pulls");
    s.Field("imgDownLine", &GuideUI::imgDownLine);
    s.Field("imgSliderLine", &GuideUI::imgSliderLine);
}

void GuideUI::Update() {
    if (!_isPlay) {
        return;
    }
    th::RectTransform* handRect = hand.Get();
    th::RectTransform* center = centerTran.Get();
    if (!handRect || !center) {
        return;
    }
    // The pull is a tween of the hand's Transform; layout carries it into the anchored position.
    handRect->UpdateLayout();
    // The absolute value makes a downward pull count as length: at an anchored height of -200 and
    // a `value` of 0.3, `dis` is 60.
    dis = value * std::fabs(handRect->anchoredPosition.y);
    if (mDir) {
        mDir(center->GetTransform().Up() * dis);
    }
}

void GuideUI::OnInitialize() {
    _isPlay = true;
    SetLine(imgDownLine, false);
    SetLine(imgSliderLine, false);
    if (th::RectTransform* handRect = hand.Get()) {
        handRect->GetNode().SetActive(false);
    }
    // Without a receiver `Update` still measures `dis` but sends nothing until `Play` installs
    // one.
    mDir = nullptr;
}

void GuideUI::Show() {
    GetNode().SetActive(true);
}

void GuideUI::Stop() {
    GetNode().SetActive(false);
}

// The parameter `mDir` hides the member of the same name, hence the `this->` where it is stored.
void GuideUI::Play(std::function<void(const glm::vec3&)> mDir, const glm::vec3& target,
                   std::function<void()> callBack) {
    th::RectTransform* handRect = hand.Get();
    th::RectTransform* center = centerTran.Get();
    if (!handRect || !center) {
        th::Log::Error("GuideUI '" + GetNode().Name() + "': no hand or centerTran to play the guide with");
        return;
    }
    // One hand, one timeline: a newer demonstration replaces one still running.
    _sequence.Kill();

    handRect->GetNode().SetActive(true);
    _isPlay = true;
    // Laid out first, so that the position set here is the one layout keeps.
    handRect->UpdateLayout();
    handRect->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    // The identity rotation (w comes first) makes each run start upright, whatever angle the last
    // one ended at.
    center->GetTransform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    this->mDir = std::move(mDir);
    SetLine(imgDownLine, true);

    // Stays 0 without a `downPosTran`: the hand then remains at its pivot height and the aim
    // length stays 0.
    float downY = 0.0f;
    if (th::RectTransform* down = downPosTran.Get()) {
        down->UpdateLayout();
        downY = down->anchoredPosition.y;
    }
    th::Node* centerNode = &center->GetNode();
    th::TweenManager& tweens = GetScene().Service<th::TweenManager>();
    // The sequence's callbacks hold a `Ref` and look the object up when they fire, so they do
    // nothing if it is gone by then.
    th::Ref<GuideUI> self(this);
    _sequence = tweens.CreateSequence();
    _sequence.Append(tweens.LocalMoveY(&handRect->GetNode(), downY, kPullSeconds))
        .AppendCallback([self] {
            if (GuideUI* ui = self.Get()) {
                ui->SetLine(ui->imgSliderLine, true);
                ui->SetLine(ui->imgDownLine, false);
            }
        })
        .AppendInterval(kPauseSeconds)
        .Append(
            tweens.Rotate(centerNode, glm::vec3(0.0f, 0.0f, _angle), kSwingSeconds).SetEase(th::Ease::Linear))
        .Append(tweens.Rotate(centerNode, glm::vec3(0.0f, 0.0f, -_angle), kSwingSeconds)
                    .SetEase(th::Ease::Linear))
        .Append(tweens.Rotate(centerNode, target, kSwingSeconds).SetEase(th::Ease::Linear))
        .AppendInterval(kHoldSeconds)
        .AppendCallback([self, callBack = std::move(callBack)] {
            if (GuideUI* ui = self.Get()) {
                ui->End(callBack);
            }
        });
}

void GuideUI::SetLine(const th::Ref<th::Image>& line, bool shown) {
    if (th::Image* image = line.Get()) {
        image->GetNode().SetActive(shown);
    }
}

void GuideUI::End(const std::function<void()>& callBack) {
    // Cleared before `callBack` runs: the callback hides the aim, and another vector sent from
    // `Update` would show it again.
    _isPlay = false;
    if (th::RectTransform* handRect = hand.Get()) {
        handRect->GetNode().SetActive(false);
    }
    SetLine(imgSliderLine, false);
    if (callBack) {
        callBack();
    }
}

}  // namespace game
