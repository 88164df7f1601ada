/*
 * Passes a message through a minimum level, copies it to stderr if it also meets a second
 * threshold, then hands it to the registered sinks in the order they were added. Sinks and
 * thresholds sit in one state object shared by the static methods. The memory sink registers
 * itself there and answers queries by scanning its stored entries.
 */
#include "engine/platform/Log.h"

#include <algorithm>
#include <cstdio>

namespace th {
namespace {

struct LogState {
    std::vector<LogSink*> sinks;
    bool stderrEnabled = true;
    LogLevel stderrLevel = LogLevel::Warning;
    LogLevel minimum = LogLevel::Info;
};

// Built on first use, so logging during another file's static initialisation works. A static sink
// that registers in its constructor is also destroyed before this state.
LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}

}  // namespace

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    // Relies on the enumerators rising in severity. With the defaults, Info (0) passes the minimum
    // (0) but not the stderr level (1), so it goes to the sinks alone.
    if (static_cast<int>(level) < static_cast<int>(state.minimum)) {
        return;
    }
    if (state.stderrEnabled && static_cast<int>(level) >= static_cast<int>(state.stderrLevel)) {
        // The explicit length is needed because a string view need not end in NUL.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
    // A sink may remove itself while writing; walk by index over a stable count.
    for (size_t i = 0; i < state.sinks.size(); ++i) {
        state.sinks[i]->Write(level, text);
    }
}

void Log::AddSink(LogSink* sink) {
    auto& sinks = State().sinks;
    // Adding a sink twice has no effect, so it gets no line twice and one removal is enough.
    if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) {
        sinks.push_back(sink);
    }
}

void Log::RemoveSink(LogSink* sink) {
    auto& sinks = State().sinks;
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetStderrEnabled(bool enabled) {
    State().stderrEnabled = enabled;
}
void Log::SetStderrLevel(LogLevel level) {
    State().stderrLevel = level;
}
void Log::SetMinimumLevel(LogLevel level) {
    State().minimum = level;
}

MemoryLogSink::MemoryLogSink() {
    Log::AddSink(this);
}
MemoryLogSink::~MemoryLogSink() {
    Log::RemoveSink(this);
}

void MemoryLogSink::Write(LogLevel level, std::string_view text) {
    // Copies the text, since the view may point into a temporary of the caller.
    entries_.push_back({level, std::string(text)});
}

bool MemoryLogSink::Has(std::string_view text) const {
    return Count(text) > 0;
}

bool MemoryLogSink::HasPart(std::string_view part) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.text.find(part) != std::string::npos; });
}

int MemoryLogSink::Count(std::string_view text) const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.text == text; }));
}

}  // namespace th
