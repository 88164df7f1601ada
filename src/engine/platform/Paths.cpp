/*
 * Picks the data directory and opens or creates private files. An unusable override gives no
 * directory at all rather than falling back to SDL's folder. Both file functions go through one
 * open helper, which adds the common flags and mode, and they turn errno into text for the caller.
 */
#include "engine/platform/Paths.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
            // The first error wins. An empty override reaches this point with no error from either
            // call, so its reason reads "not a directory".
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
    // Copied first, because the buffer belongs to SDL and is freed on the next line.
    std::filesystem::path dir(pref);
    SDL_free(pref);
    return dir;
}

namespace {

std::string OpenError(int error) {
    // O_NOFOLLOW makes open fail with ELOOP when the last path component is a link.
    return error == ELOOP ? "it is a symbolic link, which the game does not follow" : std::strerror(error);
}

// Retries when a signal interrupts the open. The mode 0600 matters only when O_CREAT makes a new
// file.
int OpenRetrying(const std::filesystem::path& file, int flags) {
    int fd = -1;
    do {
        fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

std::FILE* Paths::OpenPrivateAppend(const std::filesystem::path& file, bool alsoRead, std::string& error) {
    const int fd = OpenRetrying(file, (alsoRead ? O_RDWR : O_WRONLY) | O_APPEND | O_CREAT);
    if (fd < 0) {
        error = OpenError(errno);
        return nullptr;
    }
    // On success the stream owns the descriptor; on failure it must be closed here, after errno
    // has been read.
    std::FILE* stream = ::fdopen(fd, alsoRead ? "a+b" : "ab");
    if (stream == nullptr) {
        error = std::strerror(errno);
        ::close(fd);
    }
    return stream;
}

bool Paths::CreatePrivate(const std::filesystem::path& file, std::string& error) {
    // O_EXCL makes the existence check and the creation one step, so an existing file or link
    // gives EEXIST, which counts as success.
    const int fd = OpenRetrying(file, O_WRONLY | O_CREAT | O_EXCL);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST) {
        return true;
    }
    error = OpenError(errno);
    return false;
}

}  // namespace th
