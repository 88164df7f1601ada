#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace th {
class Text;
}  // namespace th

namespace game {

class EnemyGroup;
class People;
class PeopleTroops;

/// A world Text on this node that shows how many soldiers of a band are alive (empty when none is): the
/// crowd's size over the carrier, or an enemy group's, so the player can tell before jumping whether the
/// crowd outnumbers it. The band is the nearest PeopleTroops or EnemyGroup at or above the node, found
/// at creation. The text changes only when the number does. A node without the Text or a band logs an
/// error naming it and shows nothing.
class LiveCountLabel : public th::Component {
public:
    void Awake() override;
    void LateUpdate() override;

    /// The number shown, or -1 before the first frame.
    int32_t Shown() const { return _shown; }

private:
    const std::vector<th::Ref<People>>* Band() const;

    th::Ref<th::Text> _text;
    th::Ref<PeopleTroops> _troops;
    th::Ref<EnemyGroup> _group;
    int32_t _shown = -1;
};

}  // namespace game
