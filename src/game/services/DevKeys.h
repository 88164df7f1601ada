#pragma once

#include "engine/input/Input.h"

namespace game {

/// The development keys (Q, P, 1, 2, 3, Space, A and the middle mouse button) act only in a development
/// run (`tidehop --dev`); in a player's run they do nothing, so no key can end a level, pay coins or
/// freeze the game. Off until `SetEnabled(true)`; process-wide, set once before the scene runs.
class DevKeys {
public:
    DevKeys() = delete;

    static bool Enabled();
    static void SetEnabled(bool enabled);

    /// True when development keys are on and `key` went down in this frame.
    static bool KeyDown(const th::Input& input, th::Key key);
    /// True when development keys are on and the middle mouse button went down in this frame.
    static bool MiddleDown(const th::Input& input);
};

}  // namespace game
