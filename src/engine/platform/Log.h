#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace th {

enum class LogLevel { Info, Warning, Error };

/// Receives every log line. Sinks are not owned by the log; remove one before it is destroyed.
class LogSink {
public:
    virtual ~LogSink() = default;
    /// `text` is the message exactly as the caller wrote it, without level prefix or newline.
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

/// The engine's log: plain lines to every added sink, and a copy of the warnings and errors to stderr.
/// `Info` is the debug level: the lines the game writes while it plays (gate results, crowd sizes,
/// haptic triggers) reach the sinks (the log file, a test's memory sink) but not the terminal, unless
/// the stderr level is lowered. Main thread only.
class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);
    /// On by default; tests and tools that capture lines may switch the stderr copy off.
    static void SetStderrEnabled(bool enabled);
    /// Lines below this level stay off stderr (default Warning); the sinks still get them.
    static void SetStderrLevel(LogLevel level);
    /// Lines below this level go nowhere (default Info: everything).
    static void SetMinimumLevel(LogLevel level);
};

/// Keeps lines in memory so that tests and the playtest report can read them.
/// Registers itself on construction and unregisters on destruction.
class MemoryLogSink : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string text;
    };
    MemoryLogSink();
    ~MemoryLogSink() override;
    MemoryLogSink(const MemoryLogSink&) = delete;
    MemoryLogSink& operator=(const MemoryLogSink&) = delete;

    void Write(LogLevel level, std::string_view text) override;
    const std::vector<Entry>& Entries() const { return entries_; }
    /// True if some line equals `text` exactly.
    bool Has(std::string_view text) const;
    /// True if some line contains `part`.
    bool HasPart(std::string_view part) const;
    /// Number of lines equal to `text`.
    int Count(std::string_view text) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace th
