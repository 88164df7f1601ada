/*
 * Counts down while the player is idle, then has the UI hand act out an aim and feeds its vectors
 * into the player's own aim. `Update` counts, `PlayGuide` looks up the entry and gives the hand
 * two callbacks: `Rote` for each vector and `OnDemonstrationEnd` for the finish. `isPlaying` stops
 * the count in between.
 */
#include "game/control/Guide.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/platform/Log.h"
#include "game/control/GuideUI.h"
#include "game/control/Player.h"
#include "game/platforms/BasePlatform.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

constexpr float kRepeatSeconds = 3.0f;

}  // namespace

void Guide::Describe(th::Schema<Guide>& s) {
    s.Field("_player", &Guide::_player);
    s.Field("_guideUi", &Guide::_guideUi).Doc("replaced at start by the UI manager's guideUi");
    s.Field("_list", &Guide::_list).Doc("the prepared path, first entry the starting platform");
}

void Guide::Start() {
    if (UIManager* ui = UIManager::Instance()) {
        _guideUi = ui->guideUi;
    }
    GuideUI* hand = _guideUi.Get();
    if (!hand) {
        th::Log::Error("Guide '" + GetNode().Name() + "': no GuideUI to show the hand");
        return;
    }
    hand->OnInitialize();
    hand->GetNode().SetActive(true);
    timer = 1.0f;
    // Points into the storage of `_list`, so growing the list later would leave it dangling.
    _CurPlatform = _list.empty() ? nullptr : &_list.front();
}

void Guide::Update() {
    Player* player = _player.Get();
    if (!player || player->GetInputDown() || isPlaying || !_CurPlatform) {
        return;
    }
    timer -= static_cast<float>(GetScene().GetTime().DeltaTime());
    if (timer <= 0.0f) {
        // Refilled here but not counted while `isPlaying` is set, so the whole wait follows the
        // demonstration.
        timer = kRepeatSeconds;
        PlayGuide();
    }
}

void Guide::PlayGuide() {
    isPlaying = true;
    _CurPlatform = GetCurPlatFormAngle();
    GuideUI* hand = _guideUi.Get();
    if (!_CurPlatform || !hand) {
        return;
    }
    hand->Show();
    th::Ref<Guide> self(this);
    hand->Play(
        [self](const glm::vec3& dir) {
            if (Guide* guide = self.Get()) {
                guide->Rote(dir);
            }
        },
        glm::vec3(0.0f, 0.0f, -_CurPlatform->nextAngle),
        [self] {
            if (Guide* guide = self.Get()) {
                guide->OnDemonstrationEnd();
            }
        });
}

const PlatformAngle* Guide::GetCurPlatFormAngle() const {
    const Player* player = _player.Get();
    const BasePlatform* current = player ? player->GetCurPlatform() : nullptr;
    if (!current) {
        return nullptr;
    }
    for (const PlatformAngle& entry : _list) {
        if (entry.curPlatform.Get() == current) {
            return &entry;
        }
    }
    return nullptr;
}

void Guide::Rote(const glm::vec3& dir) {
    Player* player = _player.Get();
    if (!player) {
        return;
    }
    if (player->GetInputDown()) {
        if (GuideUI* hand = _guideUi.Get()) {
            // This only hides the hand; `isPlaying` stays set until the timeline reaches its end
            // callback.
            hand->Stop();
        }
        return;
    }
    // For a `nextAngle` of 30 the pivot ends at -30 degrees with its up near (0.5, 0.87), so the
    // player receives the direction (-0.5, -0.87), scaled by the aim length.
    player->Select(-dir, true);
}

void Guide::OnDemonstrationEnd() {
    isPlaying = false;
    Player* player = _player.Get();
    // With a finger down the aim belongs to the finger, so it is not cleared here.
    if (player && !player->GetInputDown()) {
        player->Select(glm::vec3(0.0f), false);
    }
}

}  // namespace game
