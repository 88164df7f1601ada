/*
 * Tests the vibration button against the static VibratorManager: its icon follows the flag, a
 * click settles on the saved setting, and on tablets it hides itself. Prefs and the vibration
 * bridge are fakes owned by the fixture and lent to the global services for the length of a test.
 * Make builds the button, and a frame must run before it listens to anything.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/platform/DeviceModel.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/RecordingVibrationBridge.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/services/VibratorBtnUI.h"
#include "game/services/VibratorManager.h"

namespace game {
namespace {

class VibratorBtnUITest : public ::testing::Test {
protected:
    void SetUp() override {
        th::Services::SetPrefs(&prefs);
        th::Services::SetVibrationBridge(&bridge);
        // The manager's flag and listeners are static, so they are cleared before and after each
        // test, or one test's button would still be known in the next.
        VibratorManager::ResetStatics();
        scene.MakeActive();
    }
    void TearDown() override {
        VibratorManager::ResetStatics();
        // The services hold plain pointers to the fixture's members, so they are cleared before
        // those members are destroyed.
        th::Services::SetVibrationBridge(nullptr);
        th::Services::SetPrefs(nullptr);
        th::DeviceModel::SetName("Desktop");
    }

    VibratorBtnUI* Make() {
        th::Node* node = scene.CreateNode("VibratorBtn");
        node->SetActive(false);
        // Each call overwrites button and image, so after a second Make they refer to the newest
        // button.
        button = node->AddComponent<th::Button>();
        image = node->AddComponent<th::Image>();
        auto* toggle = node->AddComponent<VibratorBtnUI>();
        toggle->btn = button;
        toggle->btnImg = image;
        toggle->vibratorOnSprite = "vib_on";
        toggle->vibratorOffSprite = "vib_off";
        node->SetActive(true);
        return toggle;
    }

    th::MemoryPrefs prefs;
    th::RecordingVibrationBridge bridge;
    th::Scene scene;
    th::Button* button = nullptr;
    th::Image* image = nullptr;
};

TEST_F(VibratorBtnUITest, TheIconFollowsTheFlagFromTheFirstFrame) {
    // The flag is turned off before the button exists, so the icon has to take its first value
    // from the manager rather than from a change.
    VibratorManager::VibratorEnable(false);
    Make();
    EXPECT_TRUE(image->sprite.empty()) << "not bound before its first frame";
    scene.RunFrames(1);
    EXPECT_EQ(image->sprite, "vib_off");
    // No frame runs before the check, so the change has to reach the icon within the call itself.
    VibratorManager::Switch();
    EXPECT_EQ(image->sprite, "vib_on");
}

TEST_F(VibratorBtnUITest, AClickEndsOnTheSavedSettingAndVibratesWhenItIsOn) {
    const struct {
        int32_t saved;
        const char* icon;
        size_t vibrations;
    } cases[] = {{1, "vib_on", 1}, {0, "vib_off", 0}};
    Make();
    scene.RunFrames(1);
    for (const auto& c : cases) {
        // The setting is written straight to prefs and the click reads it without flipping it:
        // saved 1 ends with the on icon and one vibration, saved 0 with the off icon and none.
        prefs.SetInt("VIB", c.saved);
        bridge.Clear();
        button->onClick.Invoke();
        EXPECT_EQ(image->sprite, c.icon);
        EXPECT_EQ(VibratorManager::VibratorEnable(), c.saved == 1);
        EXPECT_EQ(bridge.Calls().size(), c.vibrations);
    }
}

TEST_F(VibratorBtnUITest, OnTabletsTheButtonIsHiddenAndNeverListens) {
    for (const char* model : {"iPad7,1", "iPod9,1"}) {
        th::DeviceModel::SetName(model);
        VibratorBtnUI* toggle = Make();
        scene.RunFrames(1);
        EXPECT_FALSE(toggle->GetNode().ActiveSelf());
        EXPECT_EQ(button->onClick.ListenerCount(), 0);
        // Even a change of the flag must leave the icon empty, since a hidden button has not
        // registered with the manager either.
        VibratorManager::Switch();
        EXPECT_TRUE(image->sprite.empty());
    }
}

TEST_F(VibratorBtnUITest, ADestroyedButtonIsNoLongerTold) {
    Make();
    scene.RunFrames(1);
    // The image shares its node with the toggle, so this destroys the toggle as well.
    scene.Destroy(&image->GetNode());
    scene.RunFrames(1);
    // There is nothing left to inspect: the test passes if the manager gets through its listeners
    // without calling the destroyed toggle.
    VibratorManager::Switch();
    SUCCEED();
}

}  // namespace
}  // namespace game
