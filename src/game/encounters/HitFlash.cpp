/*
 * Makes the renderers under a node glow by rewriting their emission each frame. On passes a hit to
 * Begin, which records the current emissions and shows full strength; Update then counts _left
 * down and gives the remaining share to Apply. Apply works from the recorded colours, so frames
 * don't accumulate.
 */
#include "game/encounters/HitFlash.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace game {

void HitFlash::On(th::Node& node) {
    HitFlash* flash = node.GetComponent<HitFlash>();
    if (!flash) {
        flash = node.AddComponent<HitFlash>();
    }
    flash->Begin(kSeconds);
}

void HitFlash::Begin(float seconds) {
    // A hit during a flash only resets the time: emissions are raised then, and recording them
    // would leave a permanent glow.
    if (_left <= 0.0f) {
        // Each renderer's own emission, taken when no flash is on it.
        _lit.clear();
        std::vector<th::SkinnedMeshRenderer*> skinned;
        GetNode().GetComponentsInChildren<th::SkinnedMeshRenderer>(skinned, false);
        for (th::SkinnedMeshRenderer* r : skinned) {
            _lit.push_back({th::Ref<th::Renderer>(r), r->material.emission});
        }
        std::vector<th::MeshRenderer*> meshes;
        GetNode().GetComponentsInChildren<th::MeshRenderer>(meshes, false);
        for (th::MeshRenderer* r : meshes) {
            _lit.push_back({th::Ref<th::Renderer>(r), r->material.emission});
        }
    }
    _left = seconds;
    Apply(1.0f);
}

void HitFlash::Update() {
    if (_left <= 0.0f) {
        return;
    }
    // Stopping at exactly 0 makes the last Apply add nothing, which restores the recorded colours.
    _left = std::max(0.0f, _left - static_cast<float>(GetScene().GetTime().DeltaTime()));
    Apply(_left / kSeconds);
}

void HitFlash::Apply(float strength) {
    for (const Lit& lit : _lit) {
        if (th::Renderer* r = lit.renderer.Get()) {
            // Squared, the glow drops fast at first: with half the time left, k is 0.25 and 0.225
            // is added.
            const float k = strength * strength;
            r->material.emission = {std::min(1.0f, lit.own.r + 0.9f * k),
                                    std::min(1.0f, lit.own.g + 0.9f * k),
                                    std::min(1.0f, lit.own.b + 0.9f * k), lit.own.a};
        }
    }
}

}  // namespace game
