#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace th {
class Text;
}  // namespace th

namespace game {

class Boss;
class EnemyGroup;
class People;
class PeopleTroops;

/// A world Text on this node that shows a number the route is planned with: how many soldiers of a band
/// are alive (the crowd's size over the carrier, or an enemy group's, so the player can tell before
/// jumping whether the crowd outnumbers it), or the health a boss has left. The source is the nearest
/// PeopleTroops, EnemyGroup or Boss at or above the node, found at creation.
///
/// The text is empty once there is nothing to count: no soldier alive, a dead boss, and a crowd whose
/// carrier went under or stands on a platform that gives way (it goes down with it). It changes only
/// when the number does. A node without the Text or a source logs an error naming it and shows nothing.
class LiveCountLabel : public th::Component {
public:
    void Awake() override;
    void LateUpdate() override;

    /// The number shown (0 while the text is empty), or -1 before the first frame.
    int32_t Shown() const { return _shown; }

private:
    const std::vector<th::Ref<People>>* Band() const;
    /// The number to show; 0 for none.
    int32_t Count() const;

    th::Ref<th::Text> _text;
    th::Ref<PeopleTroops> _troops;
    th::Ref<EnemyGroup> _group;
    th::Ref<Boss> _boss;
    int32_t _shown = -1;
};

}  // namespace game
