#include "game/GameComponents.h"

namespace game {

void RegisterGameComponents(th::ComponentRegistry& registry) { (void)registry; }

}  // namespace game
