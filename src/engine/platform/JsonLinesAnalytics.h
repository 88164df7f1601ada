#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Analytics.h"

namespace th {

/// Analytics as one JSON object a line, in a file and in memory:
///   {"event":"level_started","level":"3"}
///   {"event":"level_finished","completed":true,"score":1.0,"level":"3"}
/// Keys come in that order. A score that is not finite is written as null; bytes of a level name that
/// are not UTF-8 become U+FFFD, so every line stays valid JSON.
///
/// With a file, lines are appended to it (the file, 0600, and its directory are made when missing; a
/// symbolic link is not followed and counts as a file that cannot be opened) and flushed one by one, so a
/// crash loses no event already reported. A file that cannot be opened or written is one warning naming it;
/// from then on events are kept in memory only. A partial last line left in the file by an earlier run is
/// closed with a newline before anything is appended, so no event is ever glued to a torn one. Without a
/// file, events are kept in memory only: the recording backend for tests.
class JsonLinesAnalytics : public Analytics {
public:
    explicit JsonLinesAnalytics(std::optional<std::filesystem::path> file = std::nullopt);
    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

    void LevelStarted(std::string_view level) override;
    void LevelFinished(bool completed, double score, std::string_view level) override;

    /// Every event reported to this object, oldest first, each without its newline.
    const std::vector<std::string>& Lines() const { return lines_; }
    /// True while lines still reach the file.
    bool IsWritingFile() const { return stream_ != nullptr; }

private:
    void Append(std::string line);
    void StopWriting(const char* what);

    std::optional<std::filesystem::path> file_;
    std::FILE* stream_ = nullptr;
    std::vector<std::string> lines_;
};

}  // namespace th
