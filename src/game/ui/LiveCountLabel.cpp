/*
 * Shows one number for whatever owns the label: a boss's health, or the living members of a crowd
 * or an enemy group. Awake picks the owner, Count works out the number from it each frame, and
 * LateUpdate writes the text only when that number has changed.
 */
#include "game/ui/LiveCountLabel.h"

#include <string>

#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "engine/ui/Text.h"
#include "game/control/Player.h"
#include "game/encounters/Boss.h"
#include "game/encounters/EnemyGroup.h"
#include "game/platforms/Platform.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"

namespace game {

void LiveCountLabel::Awake() {
    _text = GetComponent<th::Text>();
    // Climbs from the label's own node and stops at the first one that carries an owner, so the
    // nearest owner wins over those further up.
    for (const th::Node* n = &GetNode(); n && !_troops && !_group && !_boss; n = n->Parent()) {
        _troops = n->GetComponent<PeopleTroops>();
        _group = n->GetComponent<EnemyGroup>();
        _boss = n->GetComponent<Boss>();
    }
    if (!_text || (!_troops && !_group && !_boss)) {
        th::Log::Error("LiveCountLabel on '" + GetNode().Name() +
                       "' needs a Text on its node and a PeopleTroops, EnemyGroup or Boss at or above it");
    }
}

// Points at the owner's own list, not a copy, so use it at once and do not keep it.
const std::vector<th::Ref<People>>* LiveCountLabel::Band() const {
    if (const PeopleTroops* troops = _troops.Get()) {
        return &troops->peoples;
    }
    if (const EnemyGroup* group = _group.Get()) {
        return &group->Peoples();
    }
    return nullptr;
}

int32_t LiveCountLabel::Count() const {
    constexpr int32_t kNone = 0;
    if (const Boss* boss = _boss.Get()) {
        return boss->HealthShown();
    }
    if (const PeopleTroops* troops = _troops.Get()) {
        const Player* player = troops->GetNode().GetComponent<Player>();
        const auto* platform = player ? dynamic_cast<const Platform*>(player->GetCurPlatform()) : nullptr;
        // A crowd that has sunk, or whose platform is sinking, counts as zero straight away, even
        // while its list still holds living soldiers. Without a Player beside the crowd, or on
        // something that is not a Platform, the platform test is passed over.
        if ((player && player->IsSunk()) || (platform && platform->IsSinking())) {
            return kNone;
        }
    }
    const std::vector<th::Ref<People>>* band = Band();
    if (!band) {
        return kNone;
    }
    int32_t live = 0;
    for (const th::Ref<People>& ref : *band) {
        if (const People* p = ref.Get(); p && p->IsLive()) {
            ++live;
        }
    }
    return live;
}

void LiveCountLabel::LateUpdate() {
    th::Text* text = _text.Get();
    if (!text) {
        return;
    }
    const int32_t count = Count();
    if (count == _shown) {
        return;
    }
    _shown = count;
    // Zero or less clears the text, so no "0" is left standing.
    text->text = count > 0 ? std::to_string(count) : std::string();
}

}  // namespace game
