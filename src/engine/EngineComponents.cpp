#include "engine/EngineComponents.h"

#include "engine/core/ComponentRegistry.h"

namespace th {

void RegisterEngineComponents(ComponentRegistry& registry) {
    (void)registry;
}

}  // namespace th
