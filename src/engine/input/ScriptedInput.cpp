/*
 * Queues press and release edges until `Poll` hands them over and clears them, while held buttons,
 * held keys, the pointer and the quit flag persist from frame to frame.
 */
#include "engine/input/ScriptedInput.h"

namespace th {

void ScriptedInput::MoveTo(glm::vec2 position) {
    pointer_ = position;
}

void ScriptedInput::Press(glm::vec2 position, PointerButton button) {
    pointer_ = position;
    pending_.buttonDown.set(Index(button));
    held_.set(Index(button));
}

void ScriptedInput::Release(PointerButton button) {
    // A button that is not held queues no release.
    if (held_.test(Index(button))) {
        pending_.buttonUp.set(Index(button));
        held_.reset(Index(button));
    }
}

void ScriptedInput::PressKey(Key key) {
    pending_.keyDown.set(Index(key));
    keysHeld_.set(Index(key));
}

void ScriptedInput::ReleaseKey(Key key) {
    if (keysHeld_.test(Index(key))) {
        pending_.keyUp.set(Index(key));
        keysHeld_.reset(Index(key));
    }
}

// Both edges reach the same frame, in which the key already reads as not held.
void ScriptedInput::TapKey(Key key) {
    PressKey(key);
    ReleaseKey(key);
}

void ScriptedInput::Poll(InputFrame& frame) {
    frame = pending_;
    frame.buttonHeld = held_;
    frame.keyHeld = keysHeld_;
    frame.pointer = pointer_;
    frame.quitRequested = quit_;
    pending_ = InputFrame{};
}

}  // namespace th
