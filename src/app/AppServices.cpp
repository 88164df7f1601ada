#include "app/AppServices.h"

#include "engine/platform/FilePrefs.h"
#include "engine/platform/Log.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Services.h"
#ifndef __EMSCRIPTEN__
#include "engine/platform/SqlitePrefs.h"
#endif
#include "game/services/Jietu.h"

namespace app {

AppServices::AppServices(std::optional<std::string> dataDirOverride, Default whenAbsent,
                         WhenInUse whenInUse) {
    if (dataDirOverride || whenAbsent == Default::UserDataDir) {
        dataDir_ = th::Paths::UserDataDir(std::move(dataDirOverride));
    }
    if (dataDir_) {
        lock_ = std::make_unique<th::DataDirLock>(*dataDir_);
        switch (lock_->GetState()) {
            case th::DataDirLock::State::Held:
                break;
            case th::DataDirLock::State::InUse:
                if (whenInUse == WhenInUse::Refuse) {
                    inUseElsewhere_ = true;
                    refusedDir_ = dataDir_;
                } else {
                    th::Log::Warning("data dir '" + dataDir_->string() +
                                     "' is in use by another copy of the game; this one plays from memory "
                                     "and keeps no progress");
                }
                lock_.reset();
                dataDir_.reset();
                break;
            case th::DataDirLock::State::NoLock:
                // A dir where no lock file can be made is most likely one where nothing can be written;
                // the save says so itself. Play goes on without the claim.
                th::Log::Warning("data dir lock: cannot use '" + lock_->File().string() + "' (" +
                                 lock_->Problem() + "); a second copy of the game would not be noticed");
                break;
        }
    }
    if (dataDir_) {
        logFile_ = std::make_unique<th::FileLogSink>(*dataDir_ / "tidehop.log");
#ifdef __EMSCRIPTEN__
        // The browser has no SQLite; the page mirrors this folder to its persistent storage.
        prefs_ = std::make_unique<th::FilePrefs>(*dataDir_ / "prefs.bin");
#else
        auto sqlite = std::make_unique<th::SqlitePrefs>(*dataDir_ / "prefs.sqlite");
        saveFile_ = sqlite.get();
        prefs_ = std::move(sqlite);
#endif
        analytics_ = std::make_unique<th::JsonLinesAnalytics>(*dataDir_ / "analytics.jsonl");
        // Screenshots belong with the player's own files, never beside the installed game.
        game::Jietu::SetFolderRoot(*dataDir_);
    } else {
        prefs_ = std::make_unique<th::MemoryPrefs>();
        analytics_ = std::make_unique<th::JsonLinesAnalytics>();
    }
    th::Services::SetPrefs(prefs_.get());
    th::Services::SetAnalytics(analytics_.get());
    th::Services::SetVibrationBridge(&vibration_);
}

AppServices::~AppServices() {
    prefs_->Commit();
    th::Services::SetVibrationBridge(nullptr);
    th::Services::SetAnalytics(nullptr);
    th::Services::SetPrefs(nullptr);
    // The members go in reverse order: the store's last warnings still reach the log file, and the lock
    // is released only once nothing in the dir is open.
}

std::string AppServices::InUseMessage() const {
    return "the data dir '" + (refusedDir_ ? refusedDir_->string() : std::string()) +
           "' is in use by another copy of the game; stop it or choose another --data-dir";
}

}  // namespace app
