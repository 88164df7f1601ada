#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateRef.h"
#include "game/troops/Footing.h"
#include "game/troops/Formation.h"
#include "game/troops/FreeSpots.h"
#include "game/troops/People.h"
#include "game/troops/SoldierReserve.h"

namespace th {
class Node;
template <class T>
class Schema;
}  // namespace th

namespace game {

/// The player's crowd as a whole, on the carrier. Its soldiers are child nodes of it. It owns the list
/// of living soldiers, creates soldiers around its centre, kills a given number of them, and relays
/// group orders to every soldier in list order.
///
/// `peoples` is one list object for the troop's whole life (the boss fight keeps a pointer to it and
/// may clear it); the troop never replaces it. Dying soldiers remove themselves from it at the moment
/// of their death. Main thread only.
class PeopleTroops : public th::Component {
public:
    /// The living soldiers, in the order they joined: those found below the troop at creation, then
    /// each created one.
    std::vector<th::Ref<People>> peoples;
    /// The soldier template (it carries `People`).
    th::TemplateRef peoplePerfab;
    /// How many soldiers the desktop debug key P creates.
    int32_t creatCount = 10;

    static void Describe(th::Schema<PeopleTroops>& s);

    /// Collects every active soldier below the troop's node, in hierarchy order.
    void Awake() override;
    /// Registers the crowd with the boss fight.
    void Start() override;
    /// Debug key P: `Creat(creatCount)`. Makes a few of the soldiers expected (see `Expect`).
    void Update() override;
    /// Steps the standing crowd's formation on its footing (see `SetFooting`); nothing while riding.
    void FixedUpdate() override;

    /// Number of entries in `peoples`.
    int32_t GetBaseCount() const { return static_cast<int32_t>(peoples.size()); }
    /// Creates `num` soldiers (none when `num` <= 0; never past `Data::CROWD_LIMIT` in all, with a
    /// warning) at random points of a square around the troop's centre, whose half side grows with `num`
    /// (0.3 up to 1), then regroups the crowd in any case. A point where a soldier already stands gives
    /// way to the nearest free spot: no two bodies overlap. They are in `peoples` at once; past the first
    /// 200, they appear (switched on at their spots) 200 a frame in the frames after.
    void Creat(int32_t num);
    /// A copy of `peoplePerfab` at world `pos`, identity rotation, under `parent`; null (logged) when the
    /// template is missing.
    th::Node* CreatPeople(const glm::vec3& pos, th::Node* parent);
    /// Brings the crowd to `total` soldiers: kills the first ones of the list or creates new ones (which
    /// also regroups, even when nothing is created). Logs "peopleTroop--><total>:-基本-><count>".
    void MultiplePeople(int32_t total);
    /// The crowd is expected to grow to `total` soon (a gate ahead): the soldiers it lacks are made
    /// ahead, a few each frame, switched off until `Creat` hands them out, so the frame in which they
    /// appear copies no template. Who joins, where and in what order is the same as without it. A
    /// `total` at or below the crowd's size expects nobody.
    void Expect(int32_t total);
    /// Soldiers made ahead and not yet handed out.
    size_t ReadySoldiers() const { return _reserve.Ready(); }
    /// Kills the first min(`num`, count) soldiers of the list, last of them first; `num` <= 0 kills
    /// nobody.
    void Kill(int32_t num);
    /// Every soldier walks toward the troop's current world position for 0.5 s.
    void AssembleToCenter();
    void JumpWaitting(bool isWait);
    void Jump();
    void Attack(th::Node* target);
    void DropWater();
    void Idle();
    /// Removes `people` from `peoples` if it is there.
    void RemovePeople(People* people);
    /// The carrier takes off (true) or touches down (false). While riding, every soldier, and every one
    /// created meanwhile, is carried: it keeps its place on the carrier through the whole jump, so the
    /// crowd arrives standing where it stood.
    void SetRiding(bool riding);
    bool IsRiding() const { return _isRiding; }
    /// The platform the crowd stands on: its soldiers stand on its surface and never step over its rim.
    /// Cleared by taking off.
    void SetFooting(const Footing& footing) { _footing = footing; }
    const Footing& GetFooting() const { return _footing; }
    /// Where the last fixed step placed the standing soldiers.
    const Formation& GetFormation() const { return _formation; }

    /// Half side of the square the last `Creat` used, m.
    float Radis() const { return _radis; }

private:
    void AutoSetRadis(int32_t count);
    void Place();
    /// Switches on and places up to `most` of the soldiers waiting to appear; returns how many.
    size_t Arrive(size_t most);
    void Adopt(People* people);

    float _radis = 1.0f;
    bool _isRiding = false;
    Footing _footing;
    Formation _formation;
    FreeSpots _spots;
    SoldierReserve _reserve;
    // Soldiers that joined and wait, switched off, to appear at the free spot nearest their random point.
    struct Arrival {
        th::Ref<People> people;
        glm::vec2 want;
        int32_t layer;
    };
    std::vector<Arrival> _arrivals;
    size_t _nextArrival = 0;
    float _arrivalHeight = 0.0f;  // m between layers of the crowd they join
    float _arrivalY = 0.0f;       // the troop's height when they joined
};

}  // namespace game
