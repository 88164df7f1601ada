/*
 * Registers a level's two scene references by name and resolves the carrier reference to its node,
 * giving null when unset.
 */
#include "game/core/LevelItem.h"

#include "engine/core/Schema.h"
#include "game/control/Player.h"

namespace game {

void LevelItem::Describe(th::Schema<LevelItem>& s) {
    s.Field("Player", &LevelItem::Player);
    s.Field("cameraStartTran", &LevelItem::cameraStartTran);
}

th::Node* LevelItem::PlayerNode() const {
    game::Player* player = Player.Get();
    return player ? &player->GetNode() : nullptr;
}

}  // namespace game
