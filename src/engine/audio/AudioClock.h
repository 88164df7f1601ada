#pragma once

#include "engine/core/SceneService.h"

namespace th {

class Scene;

/// Moves the audio backend's clock with the scene's frames, so that on a backend without a device of
/// its own clips still end when they would have been heard to end.
///
/// Created by the first `AudioOutput` that wakes in a scene. Sound runs in real time: each end of frame
/// advances the backend by the frame's unscaled time, so music goes on while time scale is 0. Only the
/// active scene's clock counts, so a second scene does not make sound run twice as fast.
class AudioClock : public SceneService {
public:
    explicit AudioClock(Scene& scene) : scene_(scene) {}
    void OnEndOfFrame() override;

private:
    Scene& scene_;
};

}  // namespace th
