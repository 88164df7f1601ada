#pragma once

#include <vector>

#include "engine/input/InputSource.h"

namespace th {

/// Input for tests and tools. Calls queue events that the next `Poll` delivers together, as one frame:
/// `Press(p); Release()` before a frame is a tap that goes down and up in that frame.
/// Positions are screen pixels, origin at the bottom left, y up.
class ScriptedInput : public InputSource {
public:
    void MoveTo(glm::vec2 position);
    void Press(glm::vec2 position, PointerButton button = PointerButton::Primary);
    void Release(PointerButton button = PointerButton::Primary);
    void PressKey(Key key);
    void ReleaseKey(Key key);
    /// Press and release of a key in the next frame.
    void TapKey(Key key);
    void RequestQuit() { quit_ = true; }
    bool Held(PointerButton button = PointerButton::Primary) const { return held_[Index(button)]; }
    glm::vec2 Position() const { return pointer_; }

    void Poll(InputFrame& frame) override;

private:
    static size_t Index(PointerButton b) { return static_cast<size_t>(b); }
    static size_t Index(Key k) { return static_cast<size_t>(k); }

    glm::vec2 pointer_{0.0f};
    InputFrame pending_;
    std::bitset<static_cast<size_t>(PointerButton::Count)> held_;
    std::bitset<static_cast<size_t>(Key::Count)> keysHeld_;
    bool quit_ = false;
};

}  // namespace th
