/*
 * Replays the node's particle effect at each enable, stopping one that is still playing so that it
 * starts over.
 */
#include "game/ui/EffectSet.h"

#include "engine/core/Node.h"

namespace game {

void EffectSet::Awake() {
    _particleSystem = GetComponent<th::ParticleEffect>();
}

void EffectSet::OnEnable() {
    th::ParticleEffect* effect = _particleSystem.Get();
    if (!effect) {
        return;
    }
    if (effect->IsPlaying()) {
        effect->Stop();
    }
    effect->Play();
}

}  // namespace game
