#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace th {

/// Where the game keeps its files on this machine.
class Paths {
public:
    /// The user data dir, which exists when this returns it: `overrideDir` (the `--data-dir` option),
    /// made with its parents when missing, or else the platform's per-user folder for the game
    /// (SDL_GetPrefPath, which needs no SDL_Init). Empty, after a warning naming the path, when no such
    /// folder can be had; the caller then keeps prefs, analytics and the log in memory.
    static std::optional<std::filesystem::path> UserDataDir(std::optional<std::string> overrideDir);
};

}  // namespace th
