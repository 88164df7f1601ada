#pragma once

namespace th {

class ComponentRegistry;

/// Registers the audio layer's designer-visible components by class name: AudioOutput.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace th
