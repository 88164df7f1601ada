/*
 * Keeps a text equal to the number of living soldiers in the crowd above it. Awake looks up both
 * ends once, and LateUpdate hands the crowd's own list to ShowLiveCount, with `_shown` as the
 * memory of what was last written.
 */
#include "game/ui/CrowdCountLabel.h"

#include <string>

#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "engine/ui/Text.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"
#include "game/ui/LiveCount.h"

namespace game {

void CrowdCountLabel::Awake() {
    _text = GetComponent<th::Text>();
    _troops = GetNode().GetComponentInParent<PeopleTroops>();
    if (!_text || !_troops) {
        th::Log::Error("CrowdCountLabel on '" + GetNode().Name() +
                       "' needs a Text on its node and a PeopleTroops at or above it");
    }
}

void CrowdCountLabel::LateUpdate() {
    th::Text* text = _text.Get();
    const PeopleTroops* troops = _troops.Get();
    if (!text || !troops) {
        return;
    }
    ShowLiveCount(troops->peoples, *text, _shown);
}

}  // namespace game
