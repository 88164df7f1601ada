/*
 * Plays the UI manager inside the flow fixture's scene: saved values go into prefs, taps and keys
 * into the scripted input, and the pages, texts, game state and vibration calls are read back.
 * Input takes effect when a frame runs, so a press or key is followed by Frames before anything is
 * checked. Methods such as UpdateLevelText and ShowFailPage are called directly and checked at
 * once. Most tests run one frame first, which brings the pages to their opening state.
 */
#include <gtest/gtest.h>

#include "engine/input/Key.h"
#include "game/core/Data.h"
#include "game/core/FlowFixture.h"
#include "game/services/DevKeysOn.h"

namespace game::testing {
namespace {

class UIManagerTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        // The pages, buttons and texts the tests use are checked against this small build, one
        // level and a guide, made after the base fixture is ready.
        Build({Level("L0")}, Level("Guide"));
    }
};

TEST_F(UIManagerTest, TheFirstFrameShowsOnlyTheGuideAndTheSavedLevel) {
    // Saved before the first frame, since that frame reads it; the index counts from 0, so 6 shows
    // as level 7.
    prefs.SetInt("CUR_LEVEL", 6);
    prefs.SetInt("COIN", 42);
    // Every page is put in the opposite of its expected state, the guide included, so the first
    // frame has to change each of them.
    for (th::Node* page : {pass, fail, failEffect, successEffect}) {
        page->SetActive(true);
    }
    guide->SetActive(false);
    Frames(1);
    for (th::Node* page : {pass, fail, failEffect, successEffect}) {
        EXPECT_FALSE(page->ActiveSelf()) << page->Name();
    }
    EXPECT_TRUE(guide->ActiveSelf());
    EXPECT_EQ(levelText->text, "LEVEL 7");
    EXPECT_EQ(diamonds->text, "42") << "the saved coins show from the start";
    EXPECT_TRUE(GameState::IsStateNone());
}

TEST_F(UIManagerTest, TheLevelLabelShowsTheSavedIndexPlusOneAndWrapsWithIt) {
    // The label adds one in 32 bits, so the largest index, 2147483647, comes out as -2147483648.
    const struct {
        int32_t saved;
        const char* shown;
    } cases[] = {{0, "LEVEL 1"},
                 {1, "LEVEL 2"},
                 {2147483647, "LEVEL -2147483648"},
                 // A damaged saved index is repaired to the tutorial's.
                 {-5, "LEVEL 1"}};
    Frames(1);
    for (const auto& c : cases) {
        prefs.SetInt("CUR_LEVEL", c.saved);
        ui->UpdateLevelText();
        EXPECT_EQ(levelText->text, c.shown);
    }
}

TEST_F(UIManagerTest, OnlyAPressOnTheUiWhileTheGuideWaitsStartsTheLevel) {
    struct Case {
        const char* name;
        glm::vec2 at;
        GameState::StatrList before;
        bool guideOn;
        GameState::StatrList after;
    };
    using S = GameState::StatrList;
    // Only the second row changes the state: the game has not started, the guide is open and the
    // press lands on it. Each other row breaks one of these conditions. The HUD button is part of
    // the UI too, yet a press there must not start the level.
    const Case cases[] = {
        {"press outside the UI", kNoUiAt, S::None, true, S::None},
        {"press on the guide page", kGuideAt, S::None, true, S::Start},
        {"press on a HUD button", kVibAt, S::None, true, S::None},
        {"guide page closed", kGuideAt, S::None, false, S::None},
        {"level in play", kGuideAt, S::Start, true, S::Start},
    };
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row sets the guide and the state itself, so the result of one press cannot leak
        // into the next row.
        guide->SetActive(c.guideOn);
        GameState::SetCurrentState(c.before);
        input.Press(c.at);
        Frames(1);
        EXPECT_EQ(GameState::CurrentState(), c.after);
        // The guide closes exactly when the press starts the level. In the second row None becomes
        // Start, so it must be off; in the last row Start stays Start, so it remains on.
        EXPECT_EQ(guide->ActiveSelf(), c.guideOn && c.after == c.before);
        // Without a release and a frame to see it, the next row's press would be a button still
        // held rather than a new press.
        input.Release();
        Frames(1);
    }
}

TEST_F(UIManagerTest, AVibrationTapWhileTheGuideWaitsOnlySwitchesVibration) {
    Frames(1);
    Tap(kVibAt);
    EXPECT_TRUE(GameState::IsStateNone());
    EXPECT_TRUE(guide->ActiveSelf());
    EXPECT_FALSE(Data::IsVibOn());
}

TEST_F(UIManagerTest, TheVibrationButtonShowsAndStoresTheSettingAndVibratesOnlyWhenSwitchedOn) {
    Frames(1);
    EXPECT_TRUE(vibOn->Enabled());
    EXPECT_FALSE(vibOff->Enabled());
    // The guide is out of the way here; the test before this one makes the same tap with it open.
    guide->SetActive(false);

    Tap(kVibAt);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(prefs.GetInt("VIB", -1), 0);
    EXPECT_FALSE(vibOn->Enabled());
    EXPECT_TRUE(vibOff->Enabled());
    EXPECT_TRUE(bridge.Calls().empty());

    Tap(kVibAt);
    EXPECT_EQ(prefs.GetInt("VIB", -1), 1);
    EXPECT_TRUE(vibOn->Enabled());
    EXPECT_FALSE(vibOff->Enabled());
    // One call after two taps: switching off made none, and switching on made a single pulse of 20
    // ms.
    ASSERT_EQ(bridge.Calls().size(), 1u);
    EXPECT_EQ(bridge.Calls()[0].timingsMs, std::vector<int64_t>{20});
}

TEST_F(UIManagerTest, SwitchingTheUiOnShowsTheStoredVibrationSetting) {
    prefs.SetInt("VIB", 0);
    // No frame runs in this test, so the two icons must be brought up to date by switching the
    // canvas on.
    canvasNode->SetActive(false);
    canvasNode->SetActive(true);
    EXPECT_FALSE(vibOn->Enabled());
    EXPECT_TRUE(vibOff->Enabled());
}

TEST_F(UIManagerTest, ThePagesNameTheLevelWonAndTheReasonOfALoss) {
    th::Text* reason = scene.CreateNode("Reason", fail)->AddComponent<th::Text>();
    th::Text* level = scene.CreateNode("Level", pass)->AddComponent<th::Text>();
    // The fixture's pages get these texts from the test, and they are handed over before the first
    // frame.
    ui->failReasonTxt = reason;
    ui->passLevelTxt = level;
    Frames(1);
    const struct {
        GameState::LossReason reason;
        const char* shown;
    } cases[] = {{GameState::LossReason::Sunk, "Sunk"},
                 {GameState::LossReason::Outnumbered, "Outnumbered"},
                 {GameState::LossReason::BossWon, "The boss won"}};
    for (const auto& c : cases) {
        GameState::GameOver(c.reason);
        ui->ShowFailPage();
        EXPECT_EQ(reason->text, c.shown);
    }
    // The page still reads "The boss won" from the last row, so finding "Sunk" shows that a loss
    // without a reason writes its own text.
    GameState::GameOver();
    ui->ShowFailPage();
    EXPECT_EQ(reason->text, "Sunk") << "the carrier under water gives no reason of its own";

    th::Text* crowd = scene.CreateNode("Crowd", pass)->AddComponent<th::Text>();
    // Old text is put in so that an empty result shows the page cleared it, not that it was empty
    // from the start.
    crowd->text = "stale";
    ui->passCrowdTxt = crowd;
    prefs.SetInt("CUR_LEVEL", 2);
    ui->ShowSuccessPage();
    EXPECT_EQ(level->text, "LEVEL 3");
    EXPECT_EQ(crowd->text, "") << "no crowd in the scene: no crowd line";
    EXPECT_EQ(UIManager::CrowdLabel(1), "1 SOLDIER LEFT");
    EXPECT_EQ(UIManager::CrowdLabel(12), "12 SOLDIERS LEFT");
}

TEST_F(UIManagerTest, DebugKeysOpenThePagesAndToggleTheGuideOnlyInADevelopmentRun) {
    Frames(1);
    // Each key gets its own frame, and none of the three may do anything before the development
    // object below exists.
    for (th::Key key : {th::Key::Num1, th::Key::Num2, th::Key::Num3}) {
        input.TapKey(key);
        Frames(1);
    }
    EXPECT_FALSE(fail->ActiveSelf()) << "a player's run has no debug keys";
    EXPECT_FALSE(pass->ActiveSelf());
    EXPECT_TRUE(guide->ActiveSelf());

    const testing::DevKeysOn dev;
    // Num1 opens the fail page with its effect and Num2 the pass page with its own. Num3 flips the
    // guide, so its second tap brings the guide back.
    input.TapKey(th::Key::Num1);
    Frames(1);
    EXPECT_TRUE(fail->ActiveSelf());
    EXPECT_TRUE(failEffect->ActiveSelf());
    EXPECT_FALSE(pass->ActiveSelf());
    input.TapKey(th::Key::Num2);
    Frames(1);
    EXPECT_TRUE(pass->ActiveSelf());
    EXPECT_TRUE(successEffect->ActiveSelf());
    input.TapKey(th::Key::Num3);
    Frames(1);
    EXPECT_FALSE(guide->ActiveSelf());
    input.TapKey(th::Key::Num3);
    Frames(1);
    EXPECT_TRUE(guide->ActiveSelf());
}

TEST_F(UIManagerTest, TheCoinCountAndTheIconPositionServeFlyingDiamonds) {
    Frames(1);
    ui->UpdateDiamondsCount();
    EXPECT_EQ(diamonds->text, "0");
    prefs.SetInt("COIN", 42);
    ui->UpdateDiamondsCount();
    EXPECT_EQ(diamonds->text, "42");

    // The icon's place is given in fractions of the screen, not pixels: 0.9 of the width and 0.95
    // of the height, with z at 0.
    const glm::vec3 view = ui->GetDiamondsIconViewPos();
    EXPECT_NEAR(view.x, 0.9f, 1e-4f);
    EXPECT_NEAR(view.y, 0.95f, 1e-4f);
    EXPECT_EQ(view.z, 0.0f);
}

TEST_F(UIManagerTest, ThePointerCountsAsOverTheUiOnlyAboveARaycastTarget) {
    Frames(1);
    // The last point is where the coin icon sits on a 750 x 1334 screen: 0.9 of 750 is 675 and
    // 0.95 of 1334 is 1267.3.
    const struct {
        glm::vec2 at;
        bool over;
    } cases[] = {{kNoUiAt, false}, {kGuideAt, true}, {kVibAt, true}, {{675.0f, 1267.3f}, true}};
    for (const auto& c : cases) {
        // The pointer only moves and nothing is pressed, so hovering alone decides the answer.
        input.MoveTo(c.at);
        Frames(1);
        EXPECT_EQ(ui->isRaycastUI(), c.over) << c.at.x << "," << c.at.y;
    }
}

}  // namespace
}  // namespace game::testing
