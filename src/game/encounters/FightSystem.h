#pragma once

#include "engine/core/Ref.h"
#include "engine/time/Routine.h"
#include "game/core/MonoSingleton.h"

namespace game {

class Boss;
class PeopleTroops;

/// The scene's boss-fight coordinator (`FightSystem::Instance()`), alive as long as the scene.
///
/// Each level refills it: the crowd sets `peopleTroops` before its first frame, the boss calls
/// `RegisterBoss`. The boss's first contact with a soldier raises its `fightOther`, which runs `Fight`:
/// from then on, every 0.5 s of game time the boss picks the living soldier of the crowd nearest to it
/// (ties by list order, wherever the bodies stand); at the end of that
/// half second the soldier dies and the boss loses one health point (a soldier that died meanwhile costs
/// nothing). The fight ends with `GameState::GamePass` when the boss dies, also when its last point goes
/// in the exchange that kills the last soldier (a beaten boss is a won level), and with
/// `GameState::GameOver` (after the boss's win animation) when the crowd is used up first.
///
/// The fight belongs to its boss and its crowd: it ends quietly, touching nothing, once either is gone,
/// and `RemoveAllInfo` stops it. Main thread only.
class FightSystem : public MonoSingleton<FightSystem> {
public:
    /// The running level's crowd; set by the crowd when the level starts, kept until the next replaces it.
    th::Ref<PeopleTroops> peopleTroops;
    /// The running level's boss, set by `RegisterBoss`; none between levels.
    th::Ref<Boss> boss;

    /// Takes `boss` as the level's boss and subscribes `Fight` to its `fightOther`.
    void RegisterBoss(Boss* boss);
    /// Takes the soldiers of `peopleTroops` as the fighting crowd: its own living-soldier list, read
    /// afresh at every step, never a copy.
    void RegisterPoeple();
    /// `RegisterPoeple`, then starts the fight routine on this component with exchanges of 0.5 s.
    void Fight();
    /// Called when a level is cleared: stops a running fight and forgets the crowd's soldiers and the
    /// boss. `peopleTroops` stays until the next level's crowd replaces it.
    void RemoveAllInfo();

    /// Living soldiers of the fighting crowd (0 before `RegisterPoeple`, after `RemoveAllInfo`, and once
    /// the crowd is gone).
    int PeopleCount() const;

private:
    th::Routine PeopleFightWithBoss(float deleyTime);

    // The crowd whose `peoples` list is `_peoples`; reading through it means a freed crowd reads as empty.
    th::Ref<PeopleTroops> _peoples;
    th::RoutineId _fightRoutine = 0;
};

}  // namespace game
