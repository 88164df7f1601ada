/*
 * Loads the saved level at the start, then checks the shared game state each frame and closes a
 * level that was lost or won. Either result vibrates, reports to analytics and queues its page,
 * and the state is reset in the same `Update`, so that one result is handled once.
 */
#include "game/core/GameManager.h"

#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "engine/platform/Services.h"
#include "game/control/CameraFollow.h"
#include "game/core/Data.h"
#include "game/core/LevelManager.h"
#include "game/services/HapticTypes.h"
#include "game/services/VibratorManager.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

constexpr double kPageDelaySeconds = 2.0;

}  // namespace

void GameManager::Describe(th::Schema<GameManager>& s) {
    s.Field("mainCamera", &GameManager::mainCamera);
    s.Field("gameState", &GameManager::gameState);
}

// Null, with an error logged on every call, when the camera or its `CameraFollow` is missing;
// callers must check.
CameraFollow* GameManager::GetCameraFloFollow() const {
    th::Camera* camera = mainCamera.Get();
    CameraFollow* follow = camera ? camera->GetComponent<CameraFollow>() : nullptr;
    if (!follow) {
        th::Log::Error("GameManager: mainCamera is empty or carries no CameraFollow");
    }
    return follow;
}

void GameManager::Start() {
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->LoadLevel(Data::GetCurLevel());
    }
    GameState::GameNone();
}

void GameManager::Update() {
    // Copied before the reset below, so the field still shows the result until the next `Update`.
    gameState = GameState::CurrentState();
    if (GameState::IsStateOver()) {
        VibratorManager::Trigger(static_cast<int32_t>(HapticTypes::MediumImpact));
        ShowPageLater(FailCallback());
        GameState::GameNone();
        th::Services::GetAnalytics().LevelFinished(false, 0.0, std::to_string(Data::GetCurLevel()));
    } else if (GameState::IsStatePass()) {
        VibratorManager::Trigger(static_cast<int32_t>(HapticTypes::Success));
        if (LevelManager* levels = LevelManager::Instance()) {
            levels->Play();
        }
        ShowPageLater(SuccessCallback());
        th::Services::GetAnalytics().LevelFinished(true, 1.0, std::to_string(Data::GetCurLevel()));
        GameState::GameNone();
    }
}

// Without a `UIManager` at this moment the page is dropped, not retried.
void GameManager::ShowPageLater(const std::function<void()>& callback) {
    UIManager* ui = UIManager::Instance();
    if (!ui) {
        return;
    }
    GetScene().Timers().After(kPageDelaySeconds, ui, callback);
}

const std::function<void()>& GameManager::SuccessCallback() {
    // Looks the `UIManager` up again because it runs two seconds later, when the instance may be
    // gone. Being static and capturing nothing, it can be returned by reference.
    static const std::function<void()> callback = [] {
        if (UIManager* ui = UIManager::Instance()) {
            ui->ShowSuccessPage();
        }
    };
    return callback;
}

const std::function<void()>& GameManager::FailCallback() {
    static const std::function<void()> callback = [] {
        if (UIManager* ui = UIManager::Instance()) {
            ui->ShowFailPage();
        }
    };
    return callback;
}

}  // namespace game
