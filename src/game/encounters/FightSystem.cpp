#include "game/encounters/FightSystem.h"

#include <algorithm>
#include <cstdint>

#include "game/core/GameState.h"
#include "game/encounters/Boss.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"

namespace game {

namespace {

// Seconds of game time one exchange (choose, wait, kill, hurt) lasts.
constexpr float kExchangeSeconds = 0.5f;

}  // namespace

void FightSystem::RegisterBoss(Boss* newBoss) {
    boss = newBoss;
    if (newBoss) {
        newBoss->fightOther.AddListener(this, [this] { Fight(); });
    }
}

void FightSystem::RegisterPoeple() {
    _peoples = peopleTroops;
}

void FightSystem::Fight() {
    RegisterPoeple();
    _fightRoutine = StartRoutine(PeopleFightWithBoss(kExchangeSeconds));
}

void FightSystem::RemoveAllInfo() {
    if (_fightRoutine != 0) {
        StopRoutine(_fightRoutine);
        _fightRoutine = 0;
    }
    _peoples.Reset();
    boss.Reset();
}

int FightSystem::PeopleCount() const {
    const PeopleTroops* troops = _peoples.Get();
    if (!troops) {
        return 0;
    }
    // Only who can still be taken counts: an entry whose soldier is gone or dead would otherwise keep
    // the fight waiting for a victim that never comes.
    size_t living = 0;
    for (const th::Ref<People>& ref : troops->peoples) {
        if (const People* p = ref.Get(); p && p->IsLive()) {
            ++living;
        }
    }
    return static_cast<int>(std::min<size_t>(living, INT32_MAX));
}

th::Routine FightSystem::PeopleFightWithBoss(float deleyTime) {
    // The fight stays with the boss it started for, whatever `boss` later becomes.
    const th::Ref<Boss> fighting = boss;
    while (true) {
        Boss* current = fighting.Get();
        if (!current) {
            co_return;
        }
        if (current->isDie) {
            break;
        }
        if (PeopleCount() == 0) {
            current->BossWin();
            GameState::GameOver(GameState::LossReason::BossWon);
            co_return;
        }
        PeopleTroops* troops = _peoples.Get();
        const th::Ref<People> chosen = troops ? current->GetAttackPeople(troops->peoples) : nullptr;
        co_await th::WaitSeconds{deleyTime};
        if (People* soldier = chosen.Get(); soldier && soldier->IsLive()) {
            soldier->Kill();
            if (Boss* hurt = fighting.Get()) {
                hurt->Hurt();
            }
        }
    }

    // The boss is beaten, also when its last point went with the last soldier: a won level either way.
    if (PeopleTroops* troops = _peoples.Get()) {
        for (size_t i = 0; i < troops->peoples.size(); ++i) {
            if (People* soldier = troops->peoples[i].Get()) {
                soldier->Win();
            }
        }
    }
    GameState::GamePass();
}

}  // namespace game
