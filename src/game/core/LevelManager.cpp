/*
 * Swaps level copies in and out of the scene. TemplateFor maps the index to a template, LoadLevel
 * builds the copy under the inactive node from Staging, CheckedItem approves it, and only then are
 * the camera, the game state and the analytics touched. NextLevel and RestLevel both run Clear
 * before LoadLevel, and that order matters: Clear destroys whatever hangs under readLevel, so run
 * afterwards it would take the new copy too.
 */
#include "game/core/LevelManager.h"

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/platform/Log.h"
#include "engine/platform/Services.h"
#include "game/control/CameraFollow.h"
#include "game/core/Data.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/LevelItem.h"
#include "game/encounters/FightSystem.h"
#include "game/services/PoolMananger.h"

namespace game {
namespace {

// The identity rotation: a copy takes its position from readLevel but not its rotation.
const glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

std::string Named(const th::TemplateRef& source) {
    return "level template '" + source.Path() + "'";
}

// Folds a missing manager and a missing follower into one null, so callers need a single test.
CameraFollow* Follower() {
    GameManager* game = GameManager::Instance();
    return game ? game->GetCameraFloFollow() : nullptr;
}

}  // namespace

void LevelManager::Describe(th::Schema<LevelManager>& s) {
    // A run plays one level at a time: each is read when it is first made current.
    s.Field("levels", &LevelManager::levels).LoadWhenUsed();
    s.Field("guideLevel", &LevelManager::guideLevel).LoadWhenUsed();
    s.Field("coniff", &LevelManager::coniff);
    s.Field("waterHorizontalLine", &LevelManager::waterHorizontalLine);
    s.Field("readLevel", &LevelManager::readLevel);
}

th::TemplateRef LevelManager::TemplateFor(int32_t level) const {
    const std::string index = std::to_string(level);
    if (level < 0) {
        th::Log::Error("LevelManager: level " + index + " cannot be loaded: the index is negative");
        return {};
    }
    if (level == 0) {
        if (!guideLevel) {
            th::Log::Error("LevelManager: level 0 cannot be loaded: guideLevel is empty");
        }
        return guideLevel;
    }
    if (levels.empty()) {
        th::Log::Error("LevelManager: level " + index + " cannot be loaded: levels is empty");
        return {};
    }
    // With 3 regular levels, index 1 gives slot 1, index 3 gives slot 0 and index 4 gives slot 1
    // again. The empty check above also keeps this from dividing by zero.
    const size_t slot = static_cast<size_t>(level) % levels.size();
    if (!levels[slot]) {
        th::Log::Error("LevelManager: level " + index + " cannot be loaded: levels[" + std::to_string(slot) +
                       "] is empty");
    }
    return levels[slot];
}

void LevelManager::LoadLevel(int32_t level) {
    const th::TemplateRef source = TemplateFor(level);
    // TemplateFor has already logged the reason, so this return is silent.
    if (!source) {
        return;
    }
    th::Node* root = readLevel.Get();
    if (!root) {
        th::Log::Error("LevelManager: level " + std::to_string(level) +
                       " cannot be loaded: readLevel is empty");
        return;
    }
    // Built inside an inactive holder, the copy wakes only once it has been checked and the camera
    // placed; a refused copy never runs a hook.
    th::Node* copy = source.Instantiate(GetScene(), root->GetTransform().Position(), kNoRotation, Staging());
    if (!copy) {
        th::Log::Error("LevelManager: " + Named(source) + " could not be built");
        return;
    }
    LevelItem* item = CheckedItem(*copy, source);
    if (!item) {
        // The refused copy still sits in the inactive holder, and nothing outside it has been
        // changed yet.
        GetScene().Destroy(copy);
        return;
    }
    // Both pointers were checked by CheckedItem. Without a follower the level still loads, only
    // the camera is not set up.
    if (CameraFollow* follow = Follower()) {
        follow->Init(item->PlayerNode(), item->cameraStartTran.Get());
    }
    // The copy must leave the inactive holder before it can become active, and Clear looks for
    // level copies only under readLevel.
    copy->SetParent(root, true);
    copy->SetActive(true);
    GameState::GameNone();
    th::Services::GetAnalytics().LevelStarted(std::to_string(Data::GetCurLevel()));
}

void LevelManager::NextLevel() {
    // The index goes up before it is read below; the other way round, the same level would load
    // again.
    Data::UpLevel();
    Clear();
    LoadLevel(Data::GetCurLevel());
}

void LevelManager::RestLevel() {
    Clear();
    LoadLevel(Data::GetCurLevel());
}

void LevelManager::Play() {
    th::ParticleEffect* confetti = coniff.Get();
    if (!confetti) {
        th::Log::Error("LevelManager: coniff is empty; no confetti to play");
        return;
    }
    confetti->GetNode().SetActive(true);
    confetti->Play();
}

void LevelManager::Clear() {
    if (CameraFollow* follow = Follower()) {
        follow->Clear();
    }
    if (PoolMananger* pool = PoolMananger::instance.Get()) {
        pool->RecoverAll();
    }
    if (FightSystem* fight = FightSystem::Instance()) {
        fight->RemoveAllInfo();
    }
    // Every child, not only the first: two level changes in one frame must not leave a copy behind.
    if (th::Node* root = readLevel.Get()) {
        // Destroy takes effect at the end of the frame, so the child count and the indexes hold
        // still during this loop.
        for (int i = 0; i < root->ChildCount(); ++i) {
            GetScene().Destroy(root->GetChild(i));
        }
    }
}

// The checks stop at the first failure, so one refused template logs one error. LoadLevel relies
// on a non-null result having both references set.
LevelItem* LevelManager::CheckedItem(th::Node& copy, const th::TemplateRef& source) const {
    LevelItem* item = copy.GetComponent<LevelItem>();
    if (!item) {
        th::Log::Error("LevelManager: " + Named(source) + " has no LevelItem at its root");
        return nullptr;
    }
    if (!item->PlayerNode()) {
        th::Log::Error("LevelManager: " + Named(source) + ": LevelItem.Player is empty");
        return nullptr;
    }
    if (!item->cameraStartTran) {
        th::Log::Error("LevelManager: " + Named(source) + ": LevelItem.cameraStartTran is empty");
        return nullptr;
    }
    return item;
}

// Made on the first load and reused. It hangs under the manager's own node rather than readLevel,
// so Clear does not destroy it along with the level.
th::Node* LevelManager::Staging() {
    if (!staging_) {
        th::Node* holder = GetScene().CreateNode("LevelStaging", &GetNode());
        holder->SetActive(false);
        staging_ = holder;
    }
    return staging_.Get();
}

}  // namespace game
