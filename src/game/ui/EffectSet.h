#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleEffect.h"

namespace game {

/// Restarts the particle effect on the same node every time the node is switched on, so a pooled effect
/// handed out again plays from its beginning.
class EffectSet : public th::Component {
public:
    void Awake() override;
    void OnEnable() override;

private:
    th::Ref<th::ParticleEffect> _particleSystem;
};

}  // namespace game
