/*
 * Opens a log file for appending and writes each line it receives with the level in front. A null
 * stream_ means that the open or a write failed, and Write then returns at once. The sink joins
 * the log only after a successful open.
 */
#include "engine/platform/FileLogSink.h"

#include "engine/platform/Paths.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace th {
namespace {

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

}  // namespace

FileLogSink::FileLogSink(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code ec;
    if (file_.has_parent_path()) {
        // The error code is not checked: if the directory is still missing, the open below fails
        // and gives the warning.
        std::filesystem::create_directories(file_.parent_path(), ec);
    }
    std::string error;
    stream_ = Paths::OpenPrivateAppend(file_, false, error);
    if (stream_ == nullptr) {
        // Not registered yet, so this warning cannot come back to this sink.
        Log::Warning("log: cannot open '" + file_.string() + "' (" + error +
                     "); the log goes to stderr only");
        return;
    }
    Log::AddSink(this);
}

FileLogSink::~FileLogSink() {
    // Leaves the log before the stream is closed, so the log has no closed sink to write to.
    Log::RemoveSink(this);
    if (stream_ != nullptr) {
        std::fclose(stream_);
    }
}

void FileLogSink::Write(LogLevel level, std::string_view text) {
    if (stream_ == nullptr) {
        return;
    }
    // The chain stops at the first failure; the flush brings out errors that buffering would hide.
    bool written = std::fputs(LevelName(level), stream_) != EOF && std::fputs(": ", stream_) != EOF &&
                   std::fwrite(text.data(), 1, text.size(), stream_) == text.size() &&
                   std::fputc('\n', stream_) != EOF && std::fflush(stream_) == 0;
    if (!written) {
        // Called from inside the log, so the warning goes straight to stderr rather than back through it.
        std::fprintf(stderr, "warning: log: cannot write '%s' (%s); the log file stays as it is\n",
                     file_.c_str(), std::strerror(errno));
        std::fclose(stream_);
        stream_ = nullptr;
    }
}

}  // namespace th
