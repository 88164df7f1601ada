/*
 * Ties the `AudioOutput` type to its registered name in the registry it is given.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioOutput.h"
#include "engine/core/ComponentRegistry.h"

namespace th {

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Register<AudioOutput>("AudioOutput");
}

}  // namespace th
