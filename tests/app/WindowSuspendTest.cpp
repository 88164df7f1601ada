/*
 * Feeds sequences of SDL events to a WindowSuspend and checks whether it reports suspension once
 * the last one is handled.
 */
#include "app/WindowSuspend.h"

#include <gtest/gtest.h>

#include <vector>

namespace app {
namespace {

// Everything but the type and the window event id stays zero, so the cases cannot exercise
// handling that depends on a window id or on data1/data2.
SDL_Event Window(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

// Losing focus and leaving the screen must each be undone separately: after minimised, focus lost,
// focus gained, the window is still minimised and so still suspended.
TEST(WindowSuspendTest, RunsOnlyWhileFocusedAndOnScreen) {
    const struct {
        const char* name;
        std::vector<SDL_WindowEventID> events;
        bool suspended;
    } cases[] = {
        {"fresh window", {}, false},
        {"focus lost", {SDL_WINDOWEVENT_FOCUS_LOST}, true},
        {"focus back", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, false},
        {"minimised", {SDL_WINDOWEVENT_MINIMIZED}, true},
        {"restored", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, false},
        {"focus back while still minimised",
         {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
         true},
        {"restored without the focus",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
         true},
        {"hidden then shown", {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}, false},
        {"a resize changes nothing", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_SIZE_CHANGED}, true},
    };
    for (const auto& c : cases) {
        // A new object for each row, since rows such as "focus lost" end suspended.
        WindowSuspend suspend;
        for (SDL_WindowEventID id : c.events) {
            suspend.Handle(Window(id));
        }
        EXPECT_EQ(suspend.Suspended(), c.suspended) << c.name;
    }
}

TEST(WindowSuspendTest, OtherEventsAreIgnored) {
    WindowSuspend suspend;
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    suspend.Handle(press);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    suspend.Handle(quit);
    EXPECT_FALSE(suspend.Suspended());
}

}  // namespace
}  // namespace app
