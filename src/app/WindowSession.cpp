/*
 * Opens the SDL window with its OpenGL ES 3 context and owns the renderer, input source and screen
 * capture built on them. Open can stop at any step; the members record how far it got, and the
 * destructor undoes just that much in reverse. Once open, the frame loop calls SyncScreenSize
 * before drawing and Swap after it. An event watch keeps the suspend state up to date, which
 * WaitWhileSuspended waits on.
 */
#include "app/WindowSession.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <string>
#include <thread>

#include "app/CommandLine.h"
#include "app/FramePacer.h"
#include "app/RasteriserThreads.h"
#include "engine/input/SdlInputSource.h"
#include "engine/platform/Log.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GlScreenCapture.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"

namespace app {
namespace {
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDisplayFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}  // namespace

// Splits at the first 'x': "450x800" gives 450 and 800. `size` is written only when both halves
// are in range, so a caller's default survives bad text.
bool ParseWindowSize(const std::string& text, glm::ivec2& size) {
    const size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    long long w = 0, h = 0;
    if (!ParseInt(text.substr(0, x), 64, 8192, w) || !ParseInt(text.substr(x + 1), 64, 8192, h)) {
        return false;
    }
    size = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

// On false the reason is on `err` and the session may be half open; the destructor cleans up from
// there.
bool WindowSession::Open(const Options& options, std::ostream& err) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        err << "tidehop: cannot open a window (no display?): " << SDL_GetError() << "\n";
        return false;
    }
    sdlStarted_ = true;
    // Controllers only rumble; the game plays without them.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        th::Log::Warning(std::string("no game controller support: ") + SDL_GetError());
    }
    glm::ivec2 picture = options.size;
    // A fullscreen window is drawn at the desktop's size, not at `options.size`, so the threads
    // are chosen for that. If the desktop mode cannot be read, the asked size stands in.
    if (SDL_DisplayMode desktop; options.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        picture = {desktop.w, desktop.h};
    }
    // Has to be settled before the context is created, because Mesa's software rasteriser reads
    // LP_NUM_THREADS when it starts.
    threads_ = RasteriserThreads::Choose(picture);
    // These attributes count only for windows and contexts created after them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow("Tidehop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.size.x,
                               options.size.y, flags);
    if (!window_) {
        err << "tidehop: cannot create the window: " << SDL_GetError() << "\n";
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        err << "tidehop: no OpenGL ES 3.0 context: " << SDL_GetError() << "\n";
        return false;
    }
    // SDL may fall back to whatever context the driver offers; the shaders need GLES 3.
    if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
        // Epoxy gives the version as ten times the major number plus the minor, so 20 is printed
        // as 2.0.
        err << "tidehop: the display offers no OpenGL ES 3.0 context (got version " << epoxy_gl_version() / 10
            << "." << epoxy_gl_version() % 10 << (epoxy_is_desktop_gl() ? ", desktop GL" : "") << ")\n";
        return false;
    }
    // SDL calls a watch as an event is added to the queue, not when it is polled, so a suspend is
    // noted at once. It holds `this`, so the session must stay at its address until the watch is
    // removed.
    SDL_AddEventWatch(&WindowSession::WatchEvent, this);
    watching_ = true;
    // Zero means that SDL accepted the interval; FramePeriod later paces frames by this answer.
    vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync_) {
        th::Log::Warning(std::string("no vsync: ") + SDL_GetError());
    }
#ifndef __EMSCRIPTEN__
    // In the browser, WebGL draws however the browser chooses; nothing of it is the game's to set.
    software_ = th::GlRenderer::SoftwareRasteriser();
#endif
    renderer_ =
        std::make_unique<th::GlRenderer>(kFontPath, th::GlRenderer::kChooseSamples, true, kDisplayFontPath);
    input_ = std::make_unique<th::SdlInputSource>(window_);
    SDL_Window* window = window_;
    // The capture may ask for another window size. Fullscreen is left first, since a fullscreen
    // window keeps the display's size. The window pointer is captured by value.
    capture_ = std::make_unique<th::GlScreenCapture>(*renderer_, [window](int w, int h) {
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, w, h);
    });
    th::ScreenCapture::SetCurrent(capture_.get());
    // Gives Screen its size before the first frame. It comes after `threads_` and `software_` are
    // set, because the warning it may raise reads both.
    SyncScreenSize();
    return true;
}

WindowSession::WindowSession() = default;

WindowSession::~WindowSession() {
    // The watch goes first, so that no event reaches a session that is being taken apart.
    if (watching_) {
        SDL_DelEventWatch(&WindowSession::WatchEvent, this);
    }
    th::ScreenCapture::SetCurrent(nullptr);
    // The capture holds a reference to the renderer, so it must go before it, and only once the
    // shared pointer to it is cleared.
    capture_.reset();
    input_.reset();
    renderer_.reset();  // GL objects go while their context is still current
    if (context_) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
    // Comes last, since the context and the window belong to SDL.
    if (sdlStarted_) {
        SDL_Quit();
    }
}

// Uses the drawable size in pixels, which differs from the window size on a high-DPI display: 450
// x 800 at scale 2 is 900 x 1600. Screen is touched only when the size has changed.
void WindowSession::SyncScreenSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // A minimised window reports zero; the last size stays until it comes back.
    if (w > 0 && h > 0 && (w != th::Screen::Width() || h != th::Screen::Height())) {
        th::Screen::SetSize(w, h);
        WarnIfThreadsTooFew({w, h});
    }
}

void WindowSession::LogRasteriser() const {
    if (!software_) {
        return;
    }
    const glm::ivec2 chosenFor = RasteriserThreads::ChosenFor();
    th::Log::Info("window: drawn by a software rasteriser on " + std::to_string(threads_) + " threads" +
                  (RasteriserThreads::Chosen()
                       ? ", chosen for " + std::to_string(chosenFor.x) + " x " + std::to_string(chosenFor.y)
                       : ", as LP_NUM_THREADS asks"));
}

// Warns at most once a session, and only when the game itself chose the thread count. With 4
// threads running, a picture that calls for 6 warns and one that calls for 4 does not.
void WindowSession::WarnIfThreadsTooFew(glm::ivec2 drawable) {
    if (!software_ || !RasteriserThreads::Chosen() || threadsWarned_ ||
        RasteriserThreads::ForPicture(drawable, std::thread::hardware_concurrency()) <= threads_) {
        return;
    }
    threadsWarned_ = true;
    th::Log::Warning("window: " + std::to_string(drawable.x) + " x " + std::to_string(drawable.y) +
                     " is drawn by the software rasteriser's " + std::to_string(threads_) +
                     " threads, chosen for the window's first size; it may draw below 60 fps (start the "
                     "game at this size, or set LP_NUM_THREADS)");
}

void WindowSession::Swap() {
    SDL_GL_SwapWindow(window_);
}

double WindowSession::FramePeriod() const {
    SDL_DisplayMode mode{};
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : -1;
    // 0 stands for an unknown refresh rate, whether there is no window, no display or no readable
    // mode; PeriodFor gets it as it is.
    const int refresh =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    return FramePacer::PeriodFor(vsync_, refresh);
}

// `self` is the session given to SDL_AddEventWatch in Open. SDL ignores the return value of a
// watch.
int WindowSession::WatchEvent(void* self, SDL_Event* event) {
    static_cast<WindowSession*>(self)->suspend_.Handle(*event);
    return 0;
}

// Waiting for events also pumps them, which runs WatchEvent and so can end the suspension; the
// state is looked at again at least every 100 ms. Events taken here do not reach the input source,
// a quit included, so the caller must act on false itself, as RunWindow does by leaving its loop.
bool WindowSession::WaitWhileSuspended() {
    constexpr int kWaitMs = 100;
    SDL_Event event;
    while (suspend_.Suspended()) {
        if (SDL_WaitEventTimeout(&event, kWaitMs) && event.type == SDL_QUIT) {
            return false;
        }
    }
    return true;
}

}  // namespace app
