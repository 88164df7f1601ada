#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenHandle.h"

namespace game {

/// The world text of a multiplier gate: shakes while its platform is the aimed-at target, and fades out
/// while rising to local height 1 once the gate has been used (then its node is switched off).
///
/// States: still (the shake paused; initial), shaking (`Shoke(true)`), hidden (after `Hide`). The node
/// must be a direct child of the gate's node, whose `useDo` notification runs `Hide`; without a gate
/// there, or without a mesh renderer on the node, an error is logged and that part does nothing.
class TextModeEffect : public th::Component {
public:
    /// Remembers the colour, subscribes `Hide` to the gate and makes the endless shake, paused.
    void Awake() override;
    /// Debug key P: `Shoke(true)`.
    void Update() override;

    /// true: play the shake (from where it was paused); false: pause it where it is.
    void Shoke(bool isShoke);
    /// Pauses the shake, fades the colour's alpha to 0 and rises to local height 1 over 0.8 s, then
    /// switches the node off.
    void Hide();

    /// Playing, not paused.
    bool IsShaking() const { return _tweener.IsPlaying(); }

private:
    th::Ref<th::MeshRenderer> _meshRenderer;
    th::Color _color;
    th::TweenHandle _tweener;
};

}  // namespace game
