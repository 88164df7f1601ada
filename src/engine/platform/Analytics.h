#pragma once

#include <string_view>

namespace th {

/// Where the game reports how levels go. Calls never throw and never block on the network or the disk
/// for long; a backend that cannot record an event logs a warning and goes on. Main thread only.
class Analytics {
public:
    virtual ~Analytics() = default;

    /// A level began; `level` is the game's name for it (its number as text, for instance).
    virtual void LevelStarted(std::string_view level) = 0;
    /// A level ended: `completed` when it was won; `score` is the game's own measure of the result.
    virtual void LevelFinished(bool completed, double score, std::string_view level) = 0;
};

}  // namespace th
