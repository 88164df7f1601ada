/*
 * Chooses where settings, analytics and the log go, and publishes them through the process-wide
 * th::Services for as long as the object lives. With a data folder they are files in it; without
 * one, settings stay in memory and there is no log file. The services are handed out as raw
 * pointers, so the object must outlive their use.
 */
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

AppServices::AppServices(std::optional<std::string> dataDirOverride, Default whenAbsent) {
    if (dataDirOverride || whenAbsent == Default::UserDataDir) {
        dataDir_ = th::Paths::UserDataDir(std::move(dataDirOverride));
    }
    if (dataDir_) {
        logFile_ = std::make_unique<th::FileLogSink>(*dataDir_ / "tidehop.log");
        th::Log::AddSink(logFile_.get());
#ifdef __EMSCRIPTEN__
        // The browser has no SQLite; the page mirrors this folder to its persistent storage.
        prefs_ = std::make_unique<th::FilePrefs>(*dataDir_ / "prefs.bin");
#else
        prefs_ = std::make_unique<th::SqlitePrefs>(*dataDir_ / "prefs.sqlite");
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

// Settings are committed first, then each pointer is withdrawn here in the body, because the
// members it refers to are destroyed right after it.
AppServices::~AppServices() {
    prefs_->Commit();
    th::Services::SetVibrationBridge(nullptr);
    th::Services::SetAnalytics(nullptr);
    th::Services::SetPrefs(nullptr);
    if (logFile_) {
        th::Log::RemoveSink(logFile_.get());
    }
}

}  // namespace app
