#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/DataDirLock.h"
#include "engine/platform/FileLogSink.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/RecordingVibrationBridge.h"
#include "engine/platform/SqlitePrefs.h"

namespace app {

/// The platform services of one run of the program: saved settings on SQLite, analytics as JSON lines and
/// the log file in the data dir, and a vibration bridge. Installs them into th::Services for its lifetime
/// and commits the settings when it ends.
///
/// One copy of the game per data dir: the services take the dir's lock (`th::DataDirLock`) before they
/// open anything in it, and hold it for their lifetime. When another process holds it, nothing in the
/// dir is touched and everything stays in memory; `whenInUse` says whether that is a warning (play goes
/// on) or a refusal the caller reports (`InUseElsewhere`).
class AppServices {
public:
    /// Where the services keep their data when no `--data-dir` is given.
    enum class Default {
        UserDataDir,  ///< the platform's per-user folder: the player's own progress
        MemoryOnly,   ///< nothing on disk: tools that must not touch the player's progress
    };
    /// What a data dir held by another copy of the game means for this run.
    enum class WhenInUse {
        PlayFromMemory,  ///< a warning; play goes on in memory from defaults
        Refuse,          ///< no warning; `InUseElsewhere` is true and the caller stops with a message
    };

    /// `dataDirOverride` (`--data-dir`) wins; without it, `whenAbsent` decides. With no usable data dir
    /// everything stays in memory (after a warning) and play goes on.
    explicit AppServices(std::optional<std::string> dataDirOverride,
                         Default whenAbsent = Default::UserDataDir,
                         WhenInUse whenInUse = WhenInUse::PlayFromMemory);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    /// The policy of a headless command: a data dir named on its command line that another copy holds
    /// is refused, since a tool run against a chosen dir must not quietly save nothing; the per-user
    /// folder is played from memory with a warning.
    static WhenInUse HeadlessPolicy(const std::optional<std::string>& dataDirOverride) {
        return dataDirOverride ? WhenInUse::Refuse : WhenInUse::PlayFromMemory;
    }

    /// The data dir the services use; empty when everything is in memory.
    const std::optional<std::filesystem::path>& DataDir() const { return dataDir_; }
    /// True when the data dir is held by another copy of the game and `WhenInUse::Refuse` was asked.
    bool InUseElsewhere() const { return inUseElsewhere_; }
    /// The message for `InUseElsewhere`, naming the dir.
    std::string InUseMessage() const;
    /// The save file's store, when the settings are kept in one; null in memory only.
    const th::SqlitePrefs* SaveFile() const { return saveFile_; }
    th::JsonLinesAnalytics& Analytics() { return *analytics_; }
    th::RecordingVibrationBridge& Vibration() { return vibration_; }

private:
    std::optional<std::filesystem::path> dataDir_;
    std::optional<std::filesystem::path> refusedDir_;
    bool inUseElsewhere_ = false;
    std::unique_ptr<th::DataDirLock> lock_;
    std::unique_ptr<th::FileLogSink> logFile_;
    std::unique_ptr<th::Prefs> prefs_;
    const th::SqlitePrefs* saveFile_ = nullptr;
    std::unique_ptr<th::JsonLinesAnalytics> analytics_;
    th::RecordingVibrationBridge vibration_;
};

}  // namespace app
