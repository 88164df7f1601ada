#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/FileLogSink.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/RecordingVibrationBridge.h"

namespace app {

/// The platform services of one run of the program: saved settings on SQLite, analytics as JSON lines and
/// the log file in the data dir, and a vibration bridge. Installs them into th::Services for its lifetime
/// and commits the settings when it ends.
class AppServices {
public:
    /// Where the services keep their data when no `--data-dir` is given.
    enum class Default {
        UserDataDir,  ///< the platform's per-user folder: the player's own progress
        MemoryOnly,   ///< nothing on disk: tools that must not touch the player's progress
    };

    /// `dataDirOverride` (`--data-dir`) wins; without it, `whenAbsent` decides. With no usable data dir
    /// everything stays in memory (after a warning) and play goes on.
    explicit AppServices(std::optional<std::string> dataDirOverride,
                         Default whenAbsent = Default::UserDataDir);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    const std::optional<std::filesystem::path>& DataDir() const { return dataDir_; }
    th::JsonLinesAnalytics& Analytics() { return *analytics_; }
    th::RecordingVibrationBridge& Vibration() { return vibration_; }

private:
    std::optional<std::filesystem::path> dataDir_;
    std::unique_ptr<th::FileLogSink> logFile_;
    std::unique_ptr<th::Prefs> prefs_;
    std::unique_ptr<th::JsonLinesAnalytics> analytics_;
    th::RecordingVibrationBridge vibration_;
};

}  // namespace app
