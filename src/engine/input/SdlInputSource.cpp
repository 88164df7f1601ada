/*
 * Turns the SDL events queued since the last call into one input frame. `Poll` clears the previous
 * edges, passes each event to `Handle` and writes the pointer last. Held state lives in the
 * caller's frame, so the same `InputFrame` must be passed each time. The mouse and one tracked
 * finger share the pointer and the primary button.
 */
#include "engine/input/SdlInputSource.h"

#include <SDL2/SDL_touch.h>
#include <SDL2/SDL_video.h>

namespace th {
namespace {

size_t Index(PointerButton b) {
    return static_cast<size_t>(b);
}

}  // namespace

// Scales window units to drawable pixels and flips y. With an 800x600 window and a 1600x1200
// drawable, (100, 50) becomes (200, 1200 - 100) = (200, 1100).
glm::vec2 SdlInputSource::ToScreen(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    // An empty window would mean a division by zero, so the point is returned as it came.
    if (windowSize.x <= 0 || windowSize.y <= 0) {
        return windowPoint;
    }
    const glm::vec2 ratio = glm::vec2(drawableSize) / glm::vec2(windowSize);
    return {windowPoint.x * ratio.x, static_cast<float>(drawableSize.y) - windowPoint.y * ratio.y};
}

Key SdlInputSource::KeyFromSdl(SDL_Keycode code) {
    // Relies on A to Z standing in unbroken order in `Key`, as they do in SDL: SDLK_c is 2 past
    // SDLK_a and gives `Key::C`. The digits below depend on the same for Num0 to Num9.
    if (code >= SDLK_a && code <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    }
    if (code >= SDLK_0 && code <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
    }
    switch (code) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        default:
            return Key::Unknown;
    }
}

glm::vec2 SdlInputSource::FromWindow(glm::vec2 point) const {
    if (!window_) {
        return point;
    }
    glm::ivec2 windowSize, drawableSize;
    // Mouse events come in window units, which differ from drawable pixels on high-DPI screens, so
    // both sizes are asked for at each conversion.
    SDL_GetWindowSize(window_, &windowSize.x, &windowSize.y);
    SDL_GL_GetDrawableSize(window_, &drawableSize.x, &drawableSize.y);
    return ToScreen(point, windowSize, drawableSize);
}

void SdlInputSource::Poll(InputFrame& frame) {
    // Only the edges are cleared. The held bits must survive, because SDL reports changes and a
    // button kept down sends no further event.
    frame.buttonDown.reset();
    frame.buttonUp.reset();
    frame.keyDown.reset();
    frame.keyUp.reset();
    frame.quitRequested = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Handle(event, frame);
    }
    frame.pointer = pointer_;
}

void SdlInputSource::Press(PointerButton button, InputFrame& frame) {
    frame.buttonDown.set(Index(button));
    frame.buttonHeld.set(Index(button));
}

void SdlInputSource::Release(PointerButton button, InputFrame& frame) {
    // A release without a recorded press is dropped, so it gives no up edge.
    if (frame.buttonHeld.test(Index(button))) {
        frame.buttonUp.set(Index(button));
        frame.buttonHeld.reset(Index(button));
    }
}

void SdlInputSource::Handle(const SDL_Event& event, InputFrame& frame) {
    switch (event.type) {
        case SDL_QUIT:
            frame.quitRequested = true;
            break;
        case SDL_MOUSEMOTION:
            // SDL can also send mouse events made from touches. They are skipped here and for
            // buttons, since the finger events below already cover them.
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                pointer_ =
                    FromWindow({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            pointer_ = FromWindow({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            PointerButton button;
            if (event.button.button == SDL_BUTTON_LEFT) {
                button = PointerButton::Primary;
            } else if (event.button.button == SDL_BUTTON_MIDDLE) {
                button = PointerButton::Middle;
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                button = PointerButton::Secondary;
            } else {
                break;
            }
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                Press(button, frame);
            } else {
                Release(button, frame);
            }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int64_t id = event.tfinger.fingerId;
            // The first finger down is tracked, and a negative `finger_` means none is. If 7 goes
            // down and then 9, finger 9 is ignored, and stays so after 7 lifts, until a new touch
            // begins.
            if (event.type == SDL_FINGERDOWN && finger_ < 0) {
                finger_ = id;
            }
            if (id != finger_) {
                break;
            }
            // Finger positions are fractions of the window; the drawable size turns them into pixels.
            glm::ivec2 drawable{1, 1};
            if (window_) {
                SDL_GL_GetDrawableSize(window_, &drawable.x, &drawable.y);
            }
            // Touch y runs from the top, hence the flip: 0.25 on a drawable 800 high gives 600.
            // Without a window the fractions themselves are kept, with y flipped.
            pointer_ = {event.tfinger.x * static_cast<float>(drawable.x),
                        (1.0f - event.tfinger.y) * static_cast<float>(drawable.y)};
            if (event.type == SDL_FINGERDOWN) {
                Press(PointerButton::Primary, frame);
            } else if (event.type == SDL_FINGERUP) {
                Release(PointerButton::Primary, frame);
                // Frees the slot, so the next finger to go down can take over the pointer.
                finger_ = -1;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Key key = KeyFromSdl(event.key.keysym.sym);
            // Auto-repeat is dropped so that a key kept down gives one `keyDown` edge, not a
            // stream of them.
            if (key == Key::Unknown || event.key.repeat) {
                break;
            }
            const auto k = static_cast<size_t>(key);
            if (event.type == SDL_KEYDOWN) {
                frame.keyDown.set(k);
                frame.keyHeld.set(k);
            } else {
                frame.keyUp.set(k);
                frame.keyHeld.reset(k);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace th
