#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace th {
class Node;
class Renderer;
}  // namespace th

namespace game {

/// A hit shown on a figure: every renderer under its node glows white at once and fades back to its
/// own emission over `kSeconds` of game time (so it waits while the game is frozen). Drawing only: it
/// changes nothing the rules read.
class HitFlash : public th::Component {
public:
    static constexpr float kSeconds = 0.3f;

    /// Flashes the figures under `node`, adding the component on the first hit; a hit during a flash
    /// starts it again.
    static void On(th::Node& node);

    void Update() override;

    /// Seconds of the flash still to run; 0 when none runs.
    float Left() const { return _left; }

private:
    void Begin(float seconds);
    void Apply(float strength);

    struct Lit {
        th::Ref<th::Renderer> renderer;
        th::Color own;
    };
    std::vector<Lit> _lit;
    float _left = 0.0f;
};

}  // namespace game
