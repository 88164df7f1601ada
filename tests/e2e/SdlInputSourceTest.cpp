/*
 * Feeds hand-built SDL events to an input source and checks what lands in the frame state that the
 * game reads. Two static conversions, window point to screen pixel and SDL key to game key, are
 * tested on their own; the rest goes through Handle, which takes one event and updates the frame
 * passed with it. No window is opened and no event queue is polled. Each test keeps one source and
 * one frame across its events, so held buttons and the tracked finger carry over from call to
 * call.
 */
#include "engine/input/SdlInputSource.h"

#include <gtest/gtest.h>

namespace th {
namespace {

TEST(SdlInputSourceTest, WindowPointsBecomePixelsFromTheBottomLeft) {
    // Same size: only y flips.
    EXPECT_EQ(SdlInputSource::ToScreen({10, 0}, {450, 800}, {450, 800}), glm::vec2(10, 800));
    // The flip is taken from the window height itself, not the last row: y = 800 gives 0, and y =
    // 0 gives 800 rather than 799.
    EXPECT_EQ(SdlInputSource::ToScreen({0, 800}, {450, 800}, {450, 800}), glm::vec2(0, 0));
    // A high-density display has two pixels per window point.
    EXPECT_EQ(SdlInputSource::ToScreen({100, 200}, {450, 800}, {900, 1600}), glm::vec2(200, 1200));
}

TEST(SdlInputSourceTest, KeysMapToTheGameKeys) {
    const std::pair<SDL_Keycode, Key> table[] = {
        {SDLK_a, Key::A},         {SDLK_q, Key::Q},           {SDLK_z, Key::Z},
        {SDLK_0, Key::Num0},      {SDLK_3, Key::Num3},        {SDLK_9, Key::Num9},
        {SDLK_SPACE, Key::Space}, {SDLK_ESCAPE, Key::Escape}, {SDLK_RETURN, Key::Return},
        {SDLK_LEFT, Key::Left},   {SDLK_DOWN, Key::Down},     {SDLK_F1, Key::Unknown},
    };
    // F1 stands for the keys the game has no use for: they must map to Key::Unknown.
    for (const auto& [code, key] : table) {
        EXPECT_EQ(SdlInputSource::KeyFromSdl(code), key) << SDL_GetKeyName(code);
    }
}

SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

TEST(SdlInputSourceTest, MouseButtonsPressAndRelease) {
    SdlInputSource source(nullptr);
    InputFrame frame;
    source.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6), frame);
    source.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 6), frame);
    EXPECT_TRUE(frame.buttonDown.test(static_cast<size_t>(PointerButton::Primary)));
    EXPECT_TRUE(frame.buttonHeld.test(static_cast<size_t>(PointerButton::Middle)));
    source.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 6), frame);
    EXPECT_TRUE(frame.buttonUp.test(static_cast<size_t>(PointerButton::Primary)));
    EXPECT_FALSE(frame.buttonHeld.test(static_cast<size_t>(PointerButton::Primary)));
    EXPECT_TRUE(frame.buttonHeld.test(static_cast<size_t>(PointerButton::Middle)));
}

TEST(SdlInputSourceTest, MouseEventsMadeUpFromTouchesAreIgnored) {
    SdlInputSource source(nullptr);
    InputFrame frame;
    // SDL marks the mouse events it makes from touches with this id. The finger events already
    // drive the primary button, so taking these too would count one touch twice.
    source.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6, SDL_TOUCH_MOUSEID), frame);
    EXPECT_FALSE(frame.buttonDown.any());
}

TEST(SdlInputSourceTest, OnlyTheFirstFingerIsThePrimaryButton) {
    SdlInputSource source(nullptr);
    InputFrame frame;
    auto finger = [&](Uint32 type, SDL_FingerID id) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        source.Handle(e, frame);
    };
    finger(SDL_FINGERDOWN, 7);
    finger(SDL_FINGERDOWN, 8);
    // Finger 7 came first and is still down, so lifting finger 8 must neither release the primary
    // button nor report an up.
    finger(SDL_FINGERUP, 8);
    EXPECT_TRUE(frame.buttonHeld.test(static_cast<size_t>(PointerButton::Primary)));
    EXPECT_FALSE(frame.buttonUp.any());
    finger(SDL_FINGERUP, 7);
    EXPECT_TRUE(frame.buttonUp.test(static_cast<size_t>(PointerButton::Primary)));
    EXPECT_FALSE(frame.buttonHeld.any());
}

TEST(SdlInputSourceTest, KeysAndQuit) {
    SdlInputSource source(nullptr);
    InputFrame frame;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    source.Handle(e, frame);
    EXPECT_TRUE(frame.keyDown.test(static_cast<size_t>(Key::Escape)));
    e.key.repeat = 1;
    // Handle only adds to the frame, so the first press has to be cleared or it would hide whether
    // the repeat set the bit again.
    frame.keyDown.reset();
    source.Handle(e, frame);
    EXPECT_FALSE(frame.keyDown.any()) << "key repeats are not new presses";
    e = SDL_Event{};
    e.type = SDL_QUIT;
    source.Handle(e, frame);
    EXPECT_TRUE(frame.quitRequested);
}

}  // namespace
}  // namespace th
