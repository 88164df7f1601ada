#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/control/Guide.h"
#include "game/control/GuideUI.h"
#include "game/platforms/PlatformsFixture.h"
#include "game/ui/UIManager.h"

namespace game::testing {

/// A headless level with the tutorial: a UI canvas whose manager holds the hand (pivot "Center" with
/// "Hand" under it, "DownPos" 200 units below the centre, the two lines), a carrier standing on
/// "Center" with neighbours 10 away at +90 ("Right"), -90 ("Left") and 0 ("Front"), and the player
/// free to aim. `MakeGuide` adds the level's `Guide`; it starts in the next frame.
class GuideFixture : public PlatformsFixture {
protected:
    static constexpr float kDownY = -200.0f;
    /// A spot over no UI element.
    static constexpr glm::vec2 kPress{500.0f, 800.0f};

    void SetUp() override {
        PlatformsFixture::SetUp();
        // The bare UI manager reports its missing pages and buttons; the sink still records them.
        th::Log::SetStderrEnabled(false);
        th::Screen::SetSize(750, 1334);
        canvas = scene.CreateNode("Canvas");
        canvas->SetActive(false);
        canvas->AddComponent<th::RectTransform>();
        canvas->AddComponent<th::Canvas>();
        canvas->AddComponent<th::GraphicRaycaster>();
        ui = canvas->AddComponent<UIManager>();
        scene.CreateNode("EventSystem", canvas)->AddComponent<th::EventSystem>();

        th::Node* hand = UiNode("GuideHand", canvas);
        guideUi = hand->AddComponent<GuideUI>();
        th::Node* center = UiNode("Center", hand);
        center->GetComponent<th::RectTransform>()->sizeDelta = glm::vec2(0.0f);
        guideUi->centerTran = center->GetComponent<th::RectTransform>();
        guideUi->hand = UiNode("Hand", center, true)->GetComponent<th::RectTransform>();
        th::Node* down = UiNode("DownPos", hand);
        down->GetComponent<th::RectTransform>()->anchoredPosition = glm::vec2(0.0f, kDownY);
        guideUi->downPosTran = down->GetComponent<th::RectTransform>();
        guideUi->imgDownLine = UiNode("DownLine", hand, true)->GetComponent<th::Image>();
        guideUi->imgSliderLine = UiNode("SliderLine", hand, true)->GetComponent<th::Image>();
        ui->guideUi = guideUi;
        canvas->SetActive(true);
    }

    void TearDown() override {
        th::Log::SetStderrEnabled(true);
        PlatformsFixture::TearDown();
    }

    /// A UI node of 100 x 100 units at its parent's centre; with `image`, a picture that takes no
    /// presses, as the hand and the lines must not.
    th::Node* UiNode(const char* name, th::Node* parent, bool image = false) {
        th::Node* n = scene.CreateNode(name, parent);
        n->AddComponent<th::RectTransform>();
        if (image) {
            n->AddComponent<th::Image>()->raycastTarget = false;
        }
        return n;
    }

    /// The stage at `origin`, the player on "Center" and operable.
    void MakeStage(const glm::vec3& origin = glm::vec3(0.0f, 2.0f, 0.0f)) {
        center = MakePlatform("Center", origin, 10);
        right = MakePlatform("Right", origin + glm::vec3(10, 0, 0), 10);
        left = MakePlatform("Left", origin + glm::vec3(-10, 0, 0), 10);
        front = MakePlatform("Front", origin + glm::vec3(0, 0, 10), 10);
        center->_platforms = {right, left, front};
        player = MakeCarrier(origin, 0, true);
        GameState::GameStart();
        RunSeconds(0.3);
        ASSERT_EQ(player->GetCurPlatform(), center);
        ASSERT_TRUE(player->isCanOperated);
    }

    Guide* MakeGuide(std::vector<PlatformAngle> list) {
        th::Node* node = scene.CreateNode("Guide");
        node->SetActive(false);
        auto* g = node->AddComponent<Guide>();
        g->_player = player;
        g->_list = std::move(list);
        node->SetActive(true);
        return g;
    }

    bool HandShown() const {
        return guideUi->GetNode().ActiveInHierarchy() && guideUi->hand->GetNode().ActiveSelf();
    }
    bool Line(const th::Ref<th::Image>& line) const { return line->GetNode().ActiveSelf(); }
    bool ArrowShown() const { return player->pointer->ActiveSelf(); }
    float AimAngle() const { return player->pointer->GetComponent<Pointer>()->angle; }
    /// The pivot's turn about the screen's depth axis, degrees in -180..180, read from its up direction.
    float CenterAngle() const {
        const glm::vec3 up = guideUi->centerTran->GetTransform().Up();
        return glm::degrees(std::atan2(-up.x, up.y));
    }

    /// Runs single frames until the hand shows, at most `limit`; returns how many ran (limit + 1 if it
    /// never showed).
    int FramesUntilHand(int limit) {
        for (int n = 1; n <= limit; ++n) {
            scene.RunFrames(1);
            if (HandShown()) {
                return n;
            }
        }
        return limit + 1;
    }

    /// Runs single frames until the hand is hidden, at most `limit`; returns how many ran.
    int FramesUntilHidden(int limit) {
        for (int n = 1; n <= limit; ++n) {
            scene.RunFrames(1);
            if (!HandShown()) {
                return n;
            }
        }
        return limit + 1;
    }

    th::Node* canvas = nullptr;
    UIManager* ui = nullptr;
    GuideUI* guideUi = nullptr;
    Platform* center = nullptr;
    Platform* right = nullptr;
    Platform* left = nullptr;
    Platform* front = nullptr;
    Player* player = nullptr;
};

}  // namespace game::testing
