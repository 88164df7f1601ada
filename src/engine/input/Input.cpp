/*
 * Refreshes the frame's input from its source, or blanks it without one.
 */
#include "engine/input/Input.h"

namespace th {

void Input::Sample() {
    if (source_) {
        source_->Poll(frame_);
    } else {
        frame_ = InputFrame{};
    }
}

}  // namespace th
