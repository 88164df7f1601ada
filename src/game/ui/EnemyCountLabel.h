#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace th {
class Text;
}  // namespace th

namespace game {

class EnemyGroup;

/// The size of an enemy group: a world Text on this node, at or below the group, that shows how many of
/// its enemies still live (empty once none does), so the player can tell before jumping whether the
/// crowd outnumbers them. The text changes only when the number does. A node without the Text or the
/// group logs an error naming it and shows nothing.
class EnemyCountLabel : public th::Component {
public:
    void Awake() override;
    void LateUpdate() override;

    /// The number shown, or -1 before the first frame.
    int32_t Shown() const { return _shown; }

private:
    th::Ref<th::Text> _text;
    th::Ref<EnemyGroup> _group;
    int32_t _shown = -1;
};

}  // namespace game
