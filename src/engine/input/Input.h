#pragma once

#include "engine/input/InputSource.h"

namespace th {

/// The input that components read during a frame: what the frame's input step sampled from its source.
/// Without a source, nothing is ever pressed.
class Input {
public:
    void SetSource(InputSource* source) { source_ = source; }
    InputSource* Source() const { return source_; }
    /// Frame step 1.
    void Sample();

    bool GetPointerDown(PointerButton b = PointerButton::Primary) const { return frame_.buttonDown[Idx(b)]; }
    bool GetPointerUp(PointerButton b = PointerButton::Primary) const { return frame_.buttonUp[Idx(b)]; }
    bool GetPointer(PointerButton b = PointerButton::Primary) const { return frame_.buttonHeld[Idx(b)]; }
    /// Screen pixels, origin bottom left, y up.
    glm::vec2 PointerPosition() const { return frame_.pointer; }
    bool GetKeyDown(Key k) const { return frame_.keyDown[static_cast<size_t>(k)]; }
    bool GetKeyUp(Key k) const { return frame_.keyUp[static_cast<size_t>(k)]; }
    bool GetKey(Key k) const { return frame_.keyHeld[static_cast<size_t>(k)]; }
    bool QuitRequested() const { return frame_.quitRequested; }
    const InputFrame& Frame() const { return frame_; }

private:
    static size_t Idx(PointerButton b) { return static_cast<size_t>(b); }
    InputSource* source_ = nullptr;
    InputFrame frame_;
};

}  // namespace th
