#include "game/ui/LiveCountLabel.h"

#include <string>

#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "engine/ui/Text.h"
#include "game/encounters/EnemyGroup.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"

namespace game {

void LiveCountLabel::Awake() {
    _text = GetComponent<th::Text>();
    for (const th::Node* n = &GetNode(); n && !_troops && !_group; n = n->Parent()) {
        _troops = n->GetComponent<PeopleTroops>();
        _group = n->GetComponent<EnemyGroup>();
    }
    if (!_text || (!_troops && !_group)) {
        th::Log::Error("LiveCountLabel on '" + GetNode().Name() +
                       "' needs a Text on its node and a PeopleTroops or EnemyGroup at or above it");
    }
}

const std::vector<th::Ref<People>>* LiveCountLabel::Band() const {
    if (const PeopleTroops* troops = _troops.Get()) {
        return &troops->peoples;
    }
    if (const EnemyGroup* group = _group.Get()) {
        return &group->Peoples();
    }
    return nullptr;
}

void LiveCountLabel::LateUpdate() {
    th::Text* text = _text.Get();
    const std::vector<th::Ref<People>>* band = Band();
    if (!text || !band) {
        return;
    }
    int32_t live = 0;
    for (const th::Ref<People>& ref : *band) {
        if (const People* p = ref.Get(); p && p->IsLive()) {
            ++live;
        }
    }
    if (live == _shown) {
        return;
    }
    _shown = live;
    text->text = live > 0 ? std::to_string(live) : std::string();
}

}  // namespace game
