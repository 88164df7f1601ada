#pragma once

#include <SDL2/SDL_events.h>

namespace app {

/// Whether the game window may run frames: not while it has lost the keyboard focus or is minimised
/// (or hidden), as a phone game stops when it goes to the background. Fed with SDL's window events;
/// every other event is ignored. A window starts focused and shown.
class WindowSuspend {
public:
    void Handle(const SDL_Event& event);
    bool Suspended() const { return !focused_ || minimised_; }

private:
    bool focused_ = true;
    bool minimised_ = false;
};

}  // namespace app
