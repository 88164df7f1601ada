#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace th {
class Text;
}  // namespace th

namespace game {

class PeopleTroops;

/// The crowd's size over the carrier: a world Text on this node, below the carrier's PeopleTroops, that
/// shows the number of living soldiers of the crowd (empty when there are none). The text changes only
/// when the number does. A node without the Text or the crowd logs an error naming it and shows nothing.
class CrowdCountLabel : public th::Component {
public:
    void Awake() override;
    void LateUpdate() override;

    /// The number shown, or -1 before the first frame.
    int32_t Shown() const { return _shown; }

private:
    th::Ref<th::Text> _text;
    th::Ref<PeopleTroops> _troops;
    int32_t _shown = -1;
};

}  // namespace game
