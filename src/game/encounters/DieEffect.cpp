/*
 * Colours and starts a pooled burst. The boss calls SetColor before Play, so the burst starts in
 * its tint. Both looks go through TintLook, which differs between them only in where the alpha
 * comes from.
 */
#include "game/encounters/DieEffect.h"

#include "engine/core/Node.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"

namespace game {

namespace {

th::Color Tint(const th::Color& color, float alpha) {
    return {color.r, color.g, color.b, alpha};
}

// Each look is this node's own (a renderer's material is never shared), so nothing else changes colour.
void TintLook(th::Node& node, const th::Color& color, bool keepAlpha) {
    if (th::Renderer* renderer = node.GetComponent<th::Renderer>()) {
        // The old alpha is read before the assignment replaces the colour, so a half-transparent
        // material stays half transparent when keepAlpha is set.
        renderer->material.color = Tint(color, keepAlpha ? renderer->material.color.a : color.a);
    }
    if (th::ParticleEffect* particles = node.GetComponent<th::ParticleEffect>()) {
        particles->color = Tint(color, keepAlpha ? particles->color.a : color.a);
    }
}

}  // namespace

void DieEffect::SetColor(const th::Color& color) {
    TintLook(GetNode(), color, false);
    // A node without children is tinted alone.
    if (GetNode().ChildCount() > 0) {
        TintLook(*GetNode().GetChild(0), color, true);
    }
}

void DieEffect::Play() {
    if (th::ParticleEffect* particles = GetComponent<th::ParticleEffect>()) {
        particles->Play();
    }
}

}  // namespace game
