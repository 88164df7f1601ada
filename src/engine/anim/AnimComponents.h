#pragma once

namespace th {

class ComponentRegistry;

/// Registers the animation layer's designer-visible components by class name: Animator.
void RegisterAnimComponents(ComponentRegistry& registry);

}  // namespace th
