#pragma once

#include <bitset>

#include <glm/glm.hpp>

#include "engine/input/Key.h"

namespace th {

/// What one frame's input step saw. Positions are screen pixels, origin at the bottom left, y up.
struct InputFrame {
    std::bitset<static_cast<size_t>(PointerButton::Count)> buttonDown;  ///< went down in this frame
    std::bitset<static_cast<size_t>(PointerButton::Count)> buttonUp;    ///< went up in this frame
    std::bitset<static_cast<size_t>(PointerButton::Count)> buttonHeld;  ///< down at the end of the step
    std::bitset<static_cast<size_t>(Key::Count)> keyDown;
    std::bitset<static_cast<size_t>(Key::Count)> keyUp;
    std::bitset<static_cast<size_t>(Key::Count)> keyHeld;
    glm::vec2 pointer{0.0f};
    bool quitRequested = false;
};

/// Where input comes from: the window's event queue or a script. `Poll` is called once per frame, at
/// the input step, and fills `frame` with what happened since the previous call; it must keep the held
/// state and the pointer position across calls.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(InputFrame& frame) = 0;
};

}  // namespace th
