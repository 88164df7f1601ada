#pragma once

#include <cstdio>
#include <filesystem>

#include "engine/platform/Log.h"

namespace th {

/// Appends every log line to a file as `<level>: <text>` (level `info`, `warning` or `error`), flushed
/// line by line so that a crash keeps what came before it. The file (0600) and its directory are made
/// when missing; a file that is a symbolic link is not followed and counts as one that cannot be opened.
/// Registers itself with the log on construction and unregisters on destruction.
///
/// A file that cannot be opened is one warning through the log (to stderr and the other sinks); a
/// write that fails later is one warning on stderr. Either way the sink is silent from then on.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(std::filesystem::path file);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;

    void Write(LogLevel level, std::string_view text) override;
    /// True while lines still reach the file.
    bool IsWriting() const { return stream_ != nullptr; }

private:
    std::filesystem::path file_;
    std::FILE* stream_ = nullptr;
};

}  // namespace th
