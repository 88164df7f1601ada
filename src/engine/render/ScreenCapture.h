#pragma once

#include <filesystem>

namespace th {

/// Saves what the game view shows as image files: the window provides the real one. Game code reaches
/// the one in use through `Current()`, so it never needs to know whether a window exists.
/// Main thread only.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    /// Asks for the game view to be shown in a window (not full screen) of `width` x `height` pixels, so
    /// that later captures come at that size. The window applies it when it can and then reports the new
    /// size through `Screen`; until then `Screen` keeps the old size.
    virtual void RequestWindowSize(int width, int height) = 0;
    /// Writes the game view as last drawn to `path` as a PNG; the folder must exist. True only when the
    /// file was written; false (nothing written) otherwise, so callers never report a missing file as saved.
    virtual bool Capture(const std::filesystem::path& path) = 0;

    /// The capture the app installed, or else a process-wide `RecordingScreenCapture`, so that code run
    /// without a window (tests, tools, headless play) works unchanged and writes nothing.
    static ScreenCapture& Current();
    /// Not owned; the app clears it (null) before destroying the one it set.
    static void SetCurrent(ScreenCapture* capture);
};

}  // namespace th
