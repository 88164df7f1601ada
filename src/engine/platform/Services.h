#pragma once

#include "engine/platform/Analytics.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/VibrationBridge.h"

namespace th {

/// The platform services the app picked, for game code to reach without knowing which ones they are.
///
/// The app sets each service once at start and clears it (sets null) before destroying it; services are
/// not owned here. Until one is set, and after it is set to null, its getter returns a process-wide
/// in-memory default (a MemoryPrefs, a memory-only JsonLinesAnalytics, a RecordingVibrationBridge), so
/// a getter never returns null and code run without the app (tests, tools) works unchanged.
/// Main thread only.
class Services {
public:
    static Prefs& GetPrefs();
    static void SetPrefs(Prefs* prefs);

    static Analytics& GetAnalytics();
    static void SetAnalytics(Analytics* analytics);

    static VibrationBridge& GetVibrationBridge();
    static void SetVibrationBridge(VibrationBridge* bridge);
};

}  // namespace th
