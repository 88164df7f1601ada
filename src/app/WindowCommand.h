#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/CommandLine.h"
#include "app/WindowSession.h"

namespace app {

/// How one windowed run goes: the game from `assets/scene.json` in a window.
struct WindowPlan {
    WindowSession::Options window;
    std::optional<std::string> dataDir;  ///< `--data-dir`
    bool memoryOnly = false;             ///< no data dir given: keep everything in memory (tools)
    bool sound = true;
    std::string assets;
    std::optional<uint32_t> seed;
    /// Frames to run at exactly 1/60 s, then stop; empty: real frame time until the player quits.
    std::optional<long long> frames;
    std::string capturePath;  ///< written after the last frame when not empty
    std::string labelsPath;   ///< with a capture: where the world labels are in it, JSON lines
    bool devKeys = false;     ///< `--dev`: the development keys act
};

/// Runs the plan; 0 when it ended as planned, 1 when the window or the capture failed, 2 when the
/// designer data does not load. Messages go to `err`.
int RunWindow(const WindowPlan& plan, std::ostream& err);

/// `tidehop [--data-dir D] [--size WxH] [--fullscreen] [--seed S] [--dev] [--assets DIR]`: play in a window
/// until the window is closed or Escape is pressed.
int RunWindowCommand(const CommandLine& cl, std::ostream& out, std::ostream& err);

/// Reads `--size`, `--seed`, `--data-dir` and `--assets` into `plan`; false with the reason on `err`.
bool ParseWindowOptions(const CommandLine& cl, const std::string& command, WindowPlan& plan,
                        std::ostream& err);

}  // namespace app
