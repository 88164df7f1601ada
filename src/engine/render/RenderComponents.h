#pragma once

namespace th {

class ComponentRegistry;

/// Registers the render layer's designer-visible components by class name: Camera, MeshRenderer,
/// SkinnedMeshRenderer, Highlight, ParticleEffect.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace th
