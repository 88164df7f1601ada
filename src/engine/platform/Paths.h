#pragma once

#include <cstdio>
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

    /// Opens `file` in the data dir to append to it (and, with `alsoRead`, to read it), made 0600 when
    /// missing. A symbolic link is never followed, so no line lands outside the data dir. Null with
    /// `error` set (a text for a message) when it cannot be opened.
    static std::FILE* OpenPrivateAppend(const std::filesystem::path& file, bool alsoRead, std::string& error);
    /// Makes `file` empty and 0600 when it does not exist; an existing file (or link) is left as it is.
    /// False with `error` set when it cannot be made.
    static bool CreatePrivate(const std::filesystem::path& file, std::string& error);
};

}  // namespace th
