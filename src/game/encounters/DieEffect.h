#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace game {

/// The pooled death burst ("dieEffect"): tints and starts itself. Its node carries the burst's
/// particle effect and look; its first child node a second look that keeps its own alpha.
class DieEffect : public th::Component {
public:
    /// Tints the look of this node with `color` (all four channels) and that of the first child with
    /// `color`'s red, green and blue, keeping the child's alpha. A look is a renderer's own material
    /// and a particle effect's particle colour, so no other object changes colour.
    void SetColor(const th::Color& color);
    /// Starts this node's particle effect from its beginning.
    void Play();
};

}  // namespace game
