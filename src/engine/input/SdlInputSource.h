#pragma once

#include <cstdint>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keycode.h>

#include "engine/input/InputSource.h"

struct SDL_Window;

namespace th {

/// Input from SDL's event queue. Each `Poll` drains the queue. The primary button is the left mouse
/// button or the first finger down (the one touching first, until it lifts); the middle mouse button is
/// `Middle`, the right one `Secondary`. Mouse events SDL makes up from touches are ignored, so a finger
/// counts once. Positions are screen pixels (drawable pixels, origin bottom left, y up), whatever the
/// window's point-to-pixel ratio. A window close asks to quit.
class SdlInputSource : public InputSource {
public:
    /// `window` (not owned) gives the sizes for the pixel conversion; null: positions stay as SDL gives them.
    explicit SdlInputSource(SDL_Window* window) : window_(window) {}

    void Poll(InputFrame& frame) override;
    /// Applies one event to `frame` (exposed so tests can feed events without a window).
    void Handle(const SDL_Event& event, InputFrame& frame);

    /// Window point (x right, y down from the top left) to screen pixel (y up from the bottom left).
    static glm::vec2 ToScreen(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize);
    /// The key an SDL keycode stands for; `Key::Unknown` for keys the game does not read.
    static Key KeyFromSdl(SDL_Keycode code);

private:
    void Press(PointerButton button, InputFrame& frame);
    void Release(PointerButton button, InputFrame& frame);
    glm::vec2 FromWindow(glm::vec2 point) const;

    SDL_Window* window_ = nullptr;
    int64_t finger_ = -1;  ///< the finger acting as the primary button, -1 when none
    glm::vec2 pointer_{0.0f};
};

}  // namespace th
