/*
 * Passes one registry through the animation, audio, physics, render and UI modules in turn, each
 * adding its own components; a new module needs its call here.
 */
#include "engine/EngineComponents.h"

#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UiComponents.h"

namespace th {

void RegisterEngineComponents(ComponentRegistry& registry) {
    RegisterAnimComponents(registry);
    RegisterAudioComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterRenderComponents(registry);
    RegisterUiComponents(registry);
}

}  // namespace th
