/*
 * Pauses the world on the carrier's contact and trades the next press for new soldiers.
 * OnTriggerEnter arms the trigger and starts the meter, Update waits for the press, and the
 * meter's Stop calls back into AddBonus, which pays out and restarts time. The flags _isTrigger
 * and _isClose mark these two steps, so neither contact nor press is handled twice.
 */
#include "game/encounters/MultipleAddByUI.h"

#include <glm/glm.hpp>

#include "engine/core/MathUtil.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "game/control/Player.h"
#include "game/core/Data.h"
#include "game/encounters/MultipleUI.h"
#include "game/services/PoolMananger.h"
#include "game/troops/PeopleTroops.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

constexpr float kBurstScale = 4.0f;

}  // namespace

void MultipleAddByUI::Awake() {
    UIManager* ui = UIManager::Instance();
    _multipleUi = ui ? ui->multipleUi.Get() : nullptr;
    _isClose = false;
    _isTrigger = false;
    if (!_multipleUi) {
        th::Log::Error("MultipleAddByUI '" + GetNode().Name() +
                       "': the UI manager has no meter (multipleUi)");
    }
}

void MultipleAddByUI::Update() {
    if (!_isTrigger || _isClose || !GetScene().GetInput().GetPointerDown()) {
        return;
    }
    // Set before Stop, because AddBonus runs inside that call and a later press must find the
    // trigger closed.
    _isClose = true;
    if (MultipleUI* meter = _multipleUi.Get()) {
        meter->Stop([this](int32_t n) { AddBonus(n); });
    }
}

void MultipleAddByUI::OnTriggerEnter(th::Collider& other) {
    th::Node& node = other.GetNode();
    MultipleUI* meter = _multipleUi.Get();
    // The meter is checked before time is frozen: without one, no Stop would lead to AddBonus and
    // the time scale would stay at 0.
    if (node.Tag() != Data::TAG_PLAYER || _isTrigger || !meter) {
        return;
    }
    th::Log::Info("----->>生成>>>");
    _isTrigger = true;
    // Physics, timers, routines and tweens stand still until the bonus is handed over.
    GetScene().GetTime().SetTimeScale(0.0);
    _player = node.GetComponent<Player>();
    if (_player) {
        meter->Play();
    }
}

void MultipleAddByUI::AddBonus(int32_t n) {
    if (Player* player = _player.Get()) {
        if (PeopleTroops* troops = player->GetComponent<PeopleTroops>()) {
            troops->Creat(n);
        }
        // The burst is decoration: without a free one the bonus still counts.
        if (PoolMananger* pool = PoolMananger::instance.Get()) {
            if (th::Node* burst = pool->SpawnFromPool("upEffect", player->GetTransform().Position(),
                                                      th::LookRotation(th::kUp))) {
                burst->GetTransform().SetLocalScale(glm::vec3(kBurstScale));
            }
        }
    }
    // Outside the carrier check, so the world runs again even if the carrier is gone by the time
    // of the press.
    GetScene().GetTime().SetTimeScale(1.0);
    GetNode().SetActive(false);
}

}  // namespace game
