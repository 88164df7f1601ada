/*
 * Keeps a text equal to the number of living enemies in the group above it. Awake finds the text
 * and the group once; LateUpdate then recounts through ShowLiveCount, which compares with `_shown`
 * before it writes.
 */
#include "game/ui/EnemyCountLabel.h"

#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "engine/ui/Text.h"
#include "game/encounters/EnemyGroup.h"
#include "game/ui/LiveCount.h"

namespace game {

void EnemyCountLabel::Awake() {
    _text = GetComponent<th::Text>();
    _group = GetNode().GetComponentInParent<EnemyGroup>();
    if (!_text || !_group) {
        th::Log::Error("EnemyCountLabel on '" + GetNode().Name() +
                       "' needs a Text on its node and an EnemyGroup at or above it");
    }
}

void EnemyCountLabel::LateUpdate() {
    th::Text* text = _text.Get();
    const EnemyGroup* group = _group.Get();
    if (!text || !group) {
        return;
    }
    ShowLiveCount(group->Peoples(), *text, _shown);
}

}  // namespace game
