/*
 * Builds each level event as an ordered JSON object, dumps it to one line and passes it to a
 * shared append step, which tries the file first and then stores the line in memory. Whether the
 * file is still in use is decided by the stream pointer alone: the constructor sets it, a failed
 * write closes and clears it, and the destructor closes what is left.
 */
#include "engine/platform/JsonLinesAnalytics.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

namespace th {
namespace {

// An indent of -1 gives the compact form, and newlines inside strings are escaped, so one event is
// one line.
std::string Dump(const nlohmann::ordered_json& event) {
    // Replacing bad UTF-8 instead of throwing keeps a stray byte in a level name from ending the game.
    return event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics(std::optional<std::filesystem::path> file) : file_(std::move(file)) {
    if (!file_) {
        return;
    }
    // The error code is not looked at: if the directory cannot be made, the open below fails and
    // gives the warning.
    std::error_code ec;
    if (file_->has_parent_path()) {
        std::filesystem::create_directories(file_->parent_path(), ec);
    }
    std::string error;
    stream_ = Paths::OpenPrivateAppend(*file_, true, error);
    if (stream_ == nullptr) {
        Log::Warning("analytics: cannot open '" + file_->string() + "' (" + error +
                     "); events are kept in memory only");
        return;
    }
    // A line torn by a crash or a full disk in an earlier run is closed first, so that it cannot swallow
    // the first line of this one.
    bool tornTail = std::fseek(stream_, -1, SEEK_END) == 0 && std::fgetc(stream_) != '\n';
    // Seeking is required between a read and a write on the same stream. In an empty file the seek
    // to -1 fails, so nothing counts as torn.
    std::fseek(stream_, 0, SEEK_END);
    if (tornTail && (std::fputc('\n', stream_) == EOF || std::fflush(stream_) != 0)) {
        StopWriting(std::strerror(errno));
    }
}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
    }
}

void JsonLinesAnalytics::LevelStarted(std::string_view level) {
    nlohmann::ordered_json event;
    event["event"] = "level_started";
    event["level"] = std::string(level);
    Append(Dump(event));
}

void JsonLinesAnalytics::LevelFinished(bool completed, double score, std::string_view level) {
    nlohmann::ordered_json event;
    event["event"] = "level_finished";
    event["completed"] = completed;
    if (std::isfinite(score)) {
        event["score"] = score;
    } else {
        event["score"] = nullptr;
    }
    event["level"] = std::string(level);
    Append(Dump(event));
}

void JsonLinesAnalytics::Append(std::string line) {
    if (stream_ != nullptr) {
        bool written = std::fwrite(line.data(), 1, line.size(), stream_) == line.size() &&
                       std::fputc('\n', stream_) != EOF && std::fflush(stream_) == 0;
        if (!written) {
            StopWriting(std::strerror(errno));
        }
    }
    // Comes last because the move empties `line`, which the write above still needs.
    lines_.push_back(std::move(line));
}

// Needs an open stream; clearing the pointer makes later appends skip the file.
void JsonLinesAnalytics::StopWriting(const char* what) {
    Log::Warning("analytics: cannot write '" + file_->string() + "' (" + what +
                 "); events are kept in memory only");
    std::fclose(stream_);
    stream_ = nullptr;
}

}  // namespace th
