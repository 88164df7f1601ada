#pragma once

namespace th {

class ComponentRegistry;

/// Makes every designer-visible engine component known to template loading under its class name.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace th
