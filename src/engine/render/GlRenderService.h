#pragma once

#include "engine/core/SceneService.h"

namespace th {

class Scene;
class GlRenderer;

/// Runs a `GlRenderer` at the render step of each frame of its scene (step 8), so the picture shows the
/// frame after LateUpdate and before deferred destroys. Without a renderer set (headless) it does nothing.
class GlRenderService : public SceneService {
public:
    explicit GlRenderService(Scene& scene) : scene_(scene) {}

    /// Not owned; clear it (null) before destroying the renderer.
    void SetRenderer(GlRenderer* renderer) { renderer_ = renderer; }
    void OnRender() override;

private:
    Scene& scene_;
    GlRenderer* renderer_ = nullptr;
};

}  // namespace th
