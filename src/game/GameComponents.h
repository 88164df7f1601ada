#pragma once

namespace th {
class ComponentRegistry;
}

namespace game {

/// Makes every game component known to template loading under its class name.
void RegisterGameComponents(th::ComponentRegistry& registry);

}  // namespace game
