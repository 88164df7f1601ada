#include "game/GameComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/services/PoolMananger.h"
#include "game/services/VibratorManager.h"

namespace game {

void RegisterGameComponents(th::ComponentRegistry& registry) {
    registry.Register<PoolMananger>("PoolMananger");
    registry.Register<VibratorManager>("VibratorManager");
}

}  // namespace game
