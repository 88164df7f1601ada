/*
 * Passes the active scene's unscaled frame time to whichever backend is current at that moment.
 */
#include "engine/audio/AudioClock.h"

#include "engine/audio/AudioServices.h"
#include "engine/core/Scene.h"

namespace th {

void AudioClock::OnEndOfFrame() {
    if (Scene::Active() == &scene_) {
        AudioServices::GetBackend().Advance(scene_.GetTime().UnscaledDeltaTime());
    }
}

}  // namespace th
