/*
 * Holds one process-wide set of service pointers: setters replace them, and getters turn them into
 * references, with a default standing in for null.
 */
#include "engine/platform/Services.h"

#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/RecordingVibrationBridge.h"

namespace th {
namespace {

struct Chosen {
    Prefs* prefs = nullptr;
    Analytics* analytics = nullptr;
    VibrationBridge* bridge = nullptr;
};

Chosen& State() {
    static Chosen chosen;
    return chosen;
}

template <typename Default, typename Interface>
Interface& ChosenOrDefault(Interface* chosen) {
    // Each template pairing has its own instance, built on the getter's first call even when a
    // service is chosen; the same instance comes back after a later null.
    static Default fallback;
    return chosen != nullptr ? *chosen : fallback;
}

}  // namespace

Prefs& Services::GetPrefs() {
    return ChosenOrDefault<MemoryPrefs>(State().prefs);
}
void Services::SetPrefs(Prefs* prefs) {
    State().prefs = prefs;
}

Analytics& Services::GetAnalytics() {
    return ChosenOrDefault<JsonLinesAnalytics>(State().analytics);
}
void Services::SetAnalytics(Analytics* analytics) {
    State().analytics = analytics;
}

VibrationBridge& Services::GetVibrationBridge() {
    return ChosenOrDefault<RecordingVibrationBridge>(State().bridge);
}
void Services::SetVibrationBridge(VibrationBridge* bridge) {
    State().bridge = bridge;
}

}  // namespace th
