/*
 * Runs the fight between a platform's enemies and the arriving crowd in timed steps. Attack pairs
 * soldiers with enemies and sets them on each other, Clash decides the outcome half a second later
 * and kills the pairs, and on a win the caller's callback follows after another half second. The
 * pairs wait in attackPeoples between the first two steps. Until the group is dropped, each
 * physics step also moves its formation.
 */
#include "game/encounters/EnemyGroup.h"

#include <utility>

#include <glm/glm.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/GameState.h"
#include "game/encounters/HitFlash.h"
#include "game/platforms/BasePlatform.h"
#include "game/services/PoolMananger.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"

namespace game {

namespace {

// Seconds from the pairing to the kills, and from the kills to the crowd's release.
constexpr double kClashSeconds = 0.5;
constexpr double kReleaseSeconds = 0.5;
// Soldiers farther than this (horizontally) are never paired.
constexpr float kReach = 100.0f;

float HorizontalDistance(const glm::vec3& from, const glm::vec3& to) {
    glm::vec3 d = to - from;
    d.y = 0.0f;
    return glm::length(d);
}

bool Contains(const std::vector<th::Ref<People>>& list, const People* p) {
    for (const th::Ref<People>& r : list) {
        if (r.Get() == p) {
            return true;
        }
    }
    return false;
}

}  // namespace

void EnemyGroup::Awake() {
    std::vector<People*> found;
    GetNode().GetComponentsInChildren<People>(found, false);
    _peoples.assign(found.begin(), found.end());
    // Fixed here and used by Clash as the group's strength, so enemies lost later do not make the
    // fight easier.
    enemyCount = static_cast<int32_t>(found.size());
    for (People* p : found) {
        p->SetInFormation(true);
    }
    _formation.Reserve(found.size());
}

void EnemyGroup::Start() {
    if (const BasePlatform* platform = GetNode().GetComponentInParent<BasePlatform>()) {
        _footing = Footing::Of(platform->GetNode());
    }
}

void EnemyGroup::FixedUpdate() {
    if (!_isDropped) {
        _formation.Step(_peoples, _footing, th::PhysicsWorld::kFixedStep);
    }
}

void EnemyGroup::Attack(th::Ref<PeopleTroops> peopleTroops, std::function<void()> finshDo) {
    // Pairs left from an earlier call are dropped first. Matching is greedy: enemies choose in
    // list order, so an early one can take the soldier nearest to a later one.
    attackPeoples.clear();
    if (PeopleTroops* troops = peopleTroops.Get()) {
        for (const th::Ref<People>& enemyRef : _peoples) {
            People* enemy = enemyRef.Get();
            if (!enemy) {
                continue;
            }
            const glm::vec3 enemyPos = enemy->GetTransform().Position();
            // Starting at the reach, with the inclusive comparison below, still lets a soldier
            // exactly 100 units away be paired.
            float best = kReach;
            People* chosen = nullptr;
            for (const th::Ref<People>& soldierRef : troops->peoples) {
                People* soldier = soldierRef.Get();
                // A soldier is paired once at most: with 3 enemies and 2 soldiers in reach, the
                // third enemy stays unpaired.
                if (!soldier || Contains(attackPeoples, soldier)) {
                    continue;
                }
                const float d = HorizontalDistance(enemyPos, soldier->GetTransform().Position());
                // `<=`: of soldiers equally near, the later one in the crowd's list is taken.
                if (d <= best) {
                    best = d;
                    chosen = soldier;
                }
            }
            if (!chosen) {
                continue;
            }
            // Soldier first, then enemy: Clash walks the list in steps of two and relies on this
            // order.
            attackPeoples.emplace_back(chosen);
            attackPeoples.emplace_back(enemy);
            chosen->Attack(&enemy->GetNode());
            enemy->Attack(&chosen->GetNode());
        }
    }

    // Scheduled even when nobody was paired, so the fight still gets an outcome.
    GetScene().Timers().After(kClashSeconds, this,
                              [this, peopleTroops, finshDo = std::move(finshDo)]() mutable {
                                  Clash(peopleTroops, std::move(finshDo));
                              });
}

void EnemyGroup::Clash(th::Ref<PeopleTroops> peopleTroops, std::function<void()> finshDo) {
    // Counted before the pairs die, against the group's size at creation.
    const PeopleTroops* troops = peopleTroops.Get();
    const int64_t crowd = troops ? static_cast<int64_t>(troops->peoples.size()) : 0;
    // A tie loses: 12 soldiers against 10 enemies win, 10 against 10 do not. A troop that no
    // longer exists counts as 0 and loses too. On a loss the callback is never called.
    if (crowd > enemyCount) {
        if (finshDo) {
            GetScene().Timers().After(kReleaseSeconds, this, std::move(finshDo));
        }
    } else {
        GameState::GameOver(GameState::LossReason::Outnumbered);
    }

    // Hits are shown before the kills, while the positions of both fighters can still be read.
    for (size_t i = 0; i + 1 < attackPeoples.size(); i += 2) {
        ShowHit(attackPeoples[i].Get(), attackPeoples[i + 1].Get());
    }
    // Every pair dies, win or lose, soldier before enemy.
    for (size_t i = 0; i < attackPeoples.size(); ++i) {
        if (People* p = attackPeoples[i].Get()) {
            p->Kill();
        }
    }
}

void EnemyGroup::ShowHit(People* soldier, People* enemy) {
    // If one of the pair has gone during the wait, no hit is shown, but Clash still kills the
    // other.
    if (!soldier || !enemy) {
        return;
    }
    HitFlash::On(soldier->GetNode());
    HitFlash::On(enemy->GetNode());
    // Without a free burst the hit goes without one.
    if (PoolMananger* pool = PoolMananger::instance.Get()) {
        const glm::vec3 between =
            (soldier->GetTransform().Position() + enemy->GetTransform().Position()) * 0.5f +
            glm::vec3(0, 0.35f, 0);
        pool->SpawnFromPool("hitEffect", between, glm::quat(1, 0, 0, 0));
    }
}

// Setting the flag stops FixedUpdate from stepping the formation, so it no longer steers members
// that are falling.
void EnemyGroup::DropWater() {
    _isDropped = true;
    for (const th::Ref<People>& r : _peoples) {
        if (People* p = r.Get()) {
            p->Drop();
        }
    }
}

}  // namespace game
