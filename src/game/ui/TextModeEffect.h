#pragma once

#include <vector>
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Text.h"

namespace game {

/// The sign of a multiplier gate (its frame, board and world text): shakes while its platform is the
/// aimed-at target, and fades out while rising to local height 1 once the gate has been used (then its
/// node is switched off, so a used gate leaves nothing behind).
///
/// States: still (the shake paused; initial), shaking (`Shoke(true)`), hidden (after `Hide`). The node
/// must be a direct child of the gate's node, whose `useDo` notification runs `Hide`. What fades is
/// every MeshRenderer and Text on the node and below it, found at creation; without a gate there, or
/// with nothing to fade, an error is logged and that part does nothing.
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
    struct Faded {
        th::Ref<th::MeshRenderer> renderer;
        th::Ref<th::Text> text;
        th::Color color;
    };
    std::vector<Faded> _faded;
    th::TweenHandle _tweener;
};

}  // namespace game
