#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/troops/Footing.h"
#include "game/troops/Formation.h"

namespace game {

class People;
class PeopleTroops;

/// A band of enemy soldiers on one platform, fought by the crowd that lands there.
///
/// `Attack` pairs every enemy, in group order, with the horizontally nearest free soldier of the crowd
/// (ties go to the later soldier of the crowd's list; nobody beyond 100 units), and both members of each
/// pair run at each other. 0.5 s of game time later the crowd has won if it still counts more soldiers
/// than the group had enemies at creation; then every pair dies, win or lose. A lost clash sets
/// `GameState::GameOver` in that step; a won one calls `finshDo` 0.5 s after the kills. Both delayed
/// steps belong to the group: they do nothing once it is destroyed with its level. Main thread only.
class EnemyGroup : public th::Component {
public:
    /// Enemies collected at creation. Never lowered when enemies die.
    int32_t enemyCount = 0;
    /// Everybody paired by the last `Attack`, soldier then enemy for each pair.
    std::vector<th::Ref<People>> attackPeoples;

    /// Collects every `People` on this node and its active descendants, depth first, node first.
    void Awake() override;
    /// Takes the platform above the group as the enemies' footing.
    void Start() override;
    /// Steps the enemies' formation on their platform: apart, on its surface, inside its rim.
    void FixedUpdate() override;

    /// Starts the clash with `peopleTroops` (see the class comment). `finshDo` may be empty; it is
    /// called once, 1.0 s after this call, only if the crowd wins.
    void Attack(th::Ref<PeopleTroops> peopleTroops, std::function<void()> finshDo);
    /// Every enemy falls into the water (dead enemies ignore it).
    void DropWater();

    /// The group's enemies, dead ones included, in group order.
    const std::vector<th::Ref<People>>& Peoples() const { return _peoples; }

private:
    /// The moment a pair's blows land: both flash and a burst goes off between them.
    void ShowHit(People* soldier, People* enemy);
    void Clash(th::Ref<PeopleTroops> peopleTroops, std::function<void()> finshDo);

    std::vector<th::Ref<People>> _peoples;
    Footing _footing;
    Formation _formation;
    bool _isDropped = false;
};

}  // namespace game
