/*
 * Holds a non-owning pointer to the chosen backend and falls back to a silent one while it is
 * null.
 */
#include "engine/audio/AudioServices.h"

#include "engine/audio/SilentAudioBackend.h"

namespace th {
namespace {

AudioBackend*& Chosen() {
    static AudioBackend* chosen = nullptr;
    return chosen;
}

}  // namespace

AudioBackend& AudioServices::GetBackend() {
    // Built on the first call, even if a backend is already set.
    static SilentAudioBackend fallback;
    AudioBackend* chosen = Chosen();
    return chosen != nullptr ? *chosen : fallback;
}

void AudioServices::SetBackend(AudioBackend* backend) {
    Chosen() = backend;
}

}  // namespace th
