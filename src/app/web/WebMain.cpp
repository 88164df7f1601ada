// The browser page's entry point: starts the game and hands each animation frame to it. The page
// reaches the game through the C functions below (see page.js).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "app/web/WebGame.h"

namespace {

// The page outlives main: the main loop returns to the browser between frames, so the game lives on
// the heap for the page's lifetime.
app::WebGame* game = nullptr;
std::string reply;

void RunFrame(void*) {
    if (game->Frame() && game->FramesRun() == 1) {
        EM_ASM({
            if (Module["tidehopFirstFrame"]) {
                Module["tidehopFirstFrame"]();
            }
        });
    }
}

}  // namespace

extern "C" {

/// The state of the game as JSON (see WebGame::StateJson); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tidehop_state() {
    reply = game ? game->StateJson() : std::string("null");
    return reply.c_str();
}

/// The drag that aims at neighbour `index`, as JSON (see WebGame::AimJson); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tidehop_aim(int index) {
    reply = game ? game->AimJson(index) : std::string("null");
    return reply.c_str();
}

/// The buttons a tap would press, as JSON (see WebGame::ButtonsJson); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tidehop_buttons() {
    reply = game ? game->ButtonsJson() : std::string("[]");
    return reply.c_str();
}

/// Frames the game has run (none while the page is hidden).
EMSCRIPTEN_KEEPALIVE double tidehop_frames() {
    return game ? static_cast<double>(game->FramesRun()) : 0.0;
}

EMSCRIPTEN_KEEPALIVE int tidehop_set_crowd(int count) {
    return game && game->SetCrowd(count) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void tidehop_set_hidden(int hidden) {
    if (game) {
        game->SetHidden(hidden != 0);
    }
}

EMSCRIPTEN_KEEPALIVE void tidehop_resize(int cssWidth, int cssHeight) {
    if (game) {
        game->Resize({cssWidth, cssHeight});
    }
}

}  // extern "C"

int main() {
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const glm::ivec2 size{std::max(1, static_cast<int>(std::lround(cssWidth))),
                          std::max(1, static_cast<int>(std::lround(cssHeight)))};
    game = new app::WebGame();
    if (!game->Start(size, "/assets", "/tidehop", std::cerr)) {
        EM_ASM({
            if (Module["tidehopFailed"]) {
                Module["tidehopFailed"]();
            }
        });
        return 1;
    }
    EM_ASM({
        if (Module["tidehopStarted"]) {
            Module["tidehopStarted"]();
        }
    });
    emscripten_set_main_loop_arg(&RunFrame, nullptr, 0, 1);
    return 0;
}
