/*
 * Hands the service's scene to the renderer when one is set.
 */
#include "engine/render/GlRenderService.h"

#include "engine/render/GlRenderer.h"

namespace th {

void GlRenderService::OnRender() {
    if (renderer_) {
        renderer_->Render(scene_);
    }
}

}  // namespace th
