#include "engine/platform/Paths.h"

#include <SDL.h>

#include <system_error>

#include "engine/platform/Log.h"

namespace th {

std::optional<std::filesystem::path> Paths::UserDataDir(std::optional<std::string> overrideDir) {
    if (overrideDir) {
        std::filesystem::path dir(*overrideDir);
        std::error_code ec;
        if (!dir.empty()) {
            std::filesystem::create_directories(dir, ec);
        }
        std::error_code statError;
        if (dir.empty() || !std::filesystem::is_directory(dir, statError)) {
            ec = ec ? ec : statError;
            std::string reason = ec ? ec.message() : "not a directory";
            Log::Warning("data dir '" + *overrideDir + "' cannot be used (" + reason +
                         "); progress is kept in memory only");
            return std::nullopt;
        }
        return dir;
    }
    char* pref = SDL_GetPrefPath("tidehop", "tidehop");
    if (pref == nullptr) {
        Log::Warning(std::string("no user data dir (") + SDL_GetError() +
                     "); progress is kept in memory only");
        return std::nullopt;
    }
    std::filesystem::path dir(pref);
    SDL_free(pref);
    return dir;
}

}  // namespace th
