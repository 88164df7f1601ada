/*
 * Checks how the service locator hands out its three platform services: the defaults are captured
 * first, replaced by local objects, then brought back with null. Compared addresses show that a
 * setter stores a reference to the caller's object, and the reset must find the same defaults
 * again.
 */
#include "engine/platform/Services.h"

#include <gtest/gtest.h>

#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/RecordingVibrationBridge.h"

namespace th {
namespace {

TEST(ServicesTest, EachServiceFallsBackToOneProcessWideDefault) {
    Prefs& defaultPrefs = Services::GetPrefs();
    Analytics& defaultAnalytics = Services::GetAnalytics();
    VibrationBridge& defaultBridge = Services::GetVibrationBridge();
    defaultPrefs.SetInt("services-test", 1);
    defaultAnalytics.LevelStarted("1");
    defaultBridge.OneShot(10, 10);

    // These locals die with the test, so the null resets below must run before it returns.
    MemoryPrefs prefs;
    JsonLinesAnalytics analytics;
    RecordingVibrationBridge bridge;
    Services::SetPrefs(&prefs);
    Services::SetAnalytics(&analytics);
    Services::SetVibrationBridge(&bridge);
    EXPECT_EQ(&Services::GetPrefs(), &prefs);
    EXPECT_EQ(&Services::GetAnalytics(), &analytics);
    EXPECT_EQ(&Services::GetVibrationBridge(), &bridge);

    Services::SetPrefs(nullptr);
    Services::SetAnalytics(nullptr);
    Services::SetVibrationBridge(nullptr);
    EXPECT_EQ(&Services::GetPrefs(), &defaultPrefs);
    EXPECT_EQ(&Services::GetAnalytics(), &defaultAnalytics);
    EXPECT_EQ(&Services::GetVibrationBridge(), &defaultBridge);
    EXPECT_EQ(Services::GetPrefs().GetInt("services-test", 0), 1);
    // The default store outlives this test; a key left behind could reach later ones.
    defaultPrefs.DeleteKey("services-test");
}

}  // namespace
}  // namespace th
