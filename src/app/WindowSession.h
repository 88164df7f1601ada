#pragma once

#include <memory>
#include <ostream>
#include <string>

#include <glm/glm.hpp>

#include "app/WindowSuspend.h"

struct SDL_Window;
union SDL_Event;

namespace th {
class GlRenderer;
class GlScreenCapture;
class SdlInputSource;
}  // namespace th

namespace app {

/// One game window: SDL's video, events and game controller subsystems, a portrait window with a
/// GLES 3.0 context (vsync on), the GL renderer, the window's input source, and the GL screen capture
/// installed as `ScreenCapture::Current()`; a software rasteriser's thread count is chosen for the
/// window's size (`RasteriserThreads`). `Screen` follows the window's drawable size. The window's
/// focus and minimise events are watched as they arrive (whoever drains the queue), for `Suspended`.
/// Everything is released in reverse order at destruction (the capture uninstalled first).
class WindowSession {
public:
    struct Options {
        glm::ivec2 size{450, 800};  ///< window points
        bool fullscreen = false;
        bool hidden = false;  ///< no window shown (screenshots); drawing is offscreen anyway
    };

    WindowSession();
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    /// False with the reason on `err` (no display, no GLES 3 context, ...); the session is then unusable.
    bool Open(const Options& options, std::ostream& err);

    th::GlRenderer& Renderer() { return *renderer_; }
    th::SdlInputSource& Input() { return *input_; }
    /// Sets `Screen` to the drawable size when it changed (start, resize, a requested window size).
    void SyncScreenSize();
    void Swap();
    /// Logs which software rasteriser thread count draws the window (nothing on a GPU). Call once the
    /// log's sinks are installed.
    void LogRasteriser() const;
    /// The frame period the window loop keeps: the display's refresh period when vsync is on and the
    /// display reports its rate, else 1/60 s.
    double FramePeriod() const;

    /// True while the window has lost the focus or is minimised: the game should run no frames.
    bool Suspended() const { return suspend_.Suspended(); }
    /// Sleeps on the event queue until the window is back (true) or a quit is asked for (false).
    /// The events that arrive meanwhile are used up here: input to a window in the background is none.
    bool WaitWhileSuspended();

private:
    static int WatchEvent(void* self, SDL_Event* event);
    /// Once a session: a log warning when a software rasteriser's threads, chosen for the window's first
    /// size, are fewer than `drawable` needs.
    void WarnIfThreadsTooFew(glm::ivec2 drawable);

    WindowSuspend suspend_;
    bool watching_ = false;
    bool sdlStarted_ = false;
    bool vsync_ = false;
    bool software_ = false;  ///< drawn by a software rasteriser
    bool threadsWarned_ = false;
    int threads_ = 0;  ///< the software rasteriser's thread count in effect
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<th::GlRenderer> renderer_;
    std::unique_ptr<th::GlScreenCapture> capture_;
    std::unique_ptr<th::SdlInputSource> input_;
};

/// Reads "WxH" (each 64..8192); false for anything else.
bool ParseWindowSize(const std::string& text, glm::ivec2& size);

}  // namespace app
