/*
 * Follows a running level to its end and checks what the manager does: one vibration, one
 * analytics event, confetti on a win, and the matching page two seconds later. The fixture brings
 * the game to the started state on level 3, then tests set an end state and step frames. The
 * reaction takes one frame and the page another 120, so the frame counts here are exact.
 */
#include <gtest/gtest.h>

#include "game/core/Data.h"
#include "game/core/FlowFixture.h"
#include "game/ui/UIManager.h"

namespace game::testing {
namespace {

using Kind = th::RecordingVibrationBridge::Kind;

class GameManagerTest : public FlowFixture {
protected:
    // The level index must be stored before the first frame, when the Start hooks run. The tap on
    // the guide then starts play, and the bridge is cleared last so that vibrations from the setup
    // are not counted.
    void SetUp() override {
        FlowFixture::SetUp();
        prefs.SetInt("CUR_LEVEL", 3);
        Build({Level("L0"), Level("L1"), Level("L2"), Level("L3")}, Level("Guide"));
        Frames(1);
        input.Press(kGuideAt);
        input.Release();
        Frames(1);
        ASSERT_TRUE(GameState::IsStateStart());
        bridge.Clear();
    }

    // Counts matching lines in the whole analytics log, which is never cleared, so callers with
    // several ends compare against an earlier count.
    size_t FinishedEvents() const {
        size_t n = 0;
        for (const std::string& line : Events()) {
            n += line.find("level_finished") != std::string::npos ? 1 : 0;
        }
        return n;
    }
};

// Index 3 picks L3 from the zero-based list, while the label shows 3 + 1.
TEST_F(GameManagerTest, StartLoadsTheSavedLevelAndReportsIt) {
    EXPECT_EQ(LevelName(), "L3");
    ASSERT_FALSE(Events().empty());
    EXPECT_EQ(Events().front(), Started(3));
    EXPECT_EQ(levelText->text, "LEVEL 4");
}

TEST_F(GameManagerTest, EachEndIsReactedToOnceAndItsPageComesTwoSecondsLater) {
    struct Case {
        GameState::StatrList end;
        Kind hapticKind;
        std::vector<int64_t> hapticTimings;
        bool won;
    };
    const Case cases[] = {
        {GameState::StatrList::Over, Kind::OneShot, {40}, false},
        {GameState::StatrList::Pass, Kind::Waveform, {0, 20, 20, 80}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.won ? "Pass" : "Over");
        ui->ShowGuidePage();
        bridge.Clear();
        // Both ends run in one scene, so the pages and confetti left by the first must be hidden
        // before the second.
        pass->SetActive(false);
        fail->SetActive(false);
        confetti->GetNode().SetActive(false);
        const size_t finishedBefore = FinishedEvents();

        GameState::SetCurrentState(c.end);
        Frames(1);
        // The state is back to none within the reacting frame, which keeps later frames from
        // reacting to the same end again.
        EXPECT_TRUE(GameState::IsStateNone());
        ASSERT_EQ(bridge.Calls().size(), 1u);
        EXPECT_EQ(bridge.Calls()[0].kind, c.hapticKind);
        EXPECT_EQ(bridge.Calls()[0].timingsMs, c.hapticTimings);
        ASSERT_EQ(FinishedEvents(), finishedBefore + 1);
        EXPECT_EQ(Events().back(), Finished(c.won, 3));
        EXPECT_EQ(confetti->GetNode().ActiveSelf(), c.won);
        EXPECT_EQ(confetti->IsPlaying(), c.won);

        th::Node* page = c.won ? pass : fail;
        th::Node* effect = c.won ? successEffect : failEffect;
        th::Node* other = c.won ? fail : pass;
        // One frame short of the wait; the single frame further down completes 120, or two seconds
        // at 60 frames a second.
        Frames(119);
        EXPECT_FALSE(page->ActiveSelf());
        EXPECT_EQ(FinishedEvents(), finishedBefore + 1);
        EXPECT_EQ(bridge.Calls().size(), 1u);
        Frames(1);
        EXPECT_TRUE(page->ActiveSelf());
        EXPECT_TRUE(effect->ActiveSelf());
        EXPECT_FALSE(other->ActiveSelf());
        EXPECT_TRUE(GameState::IsStateNone());
        EXPECT_EQ(Data::GetCurLevel(), 3) << "only the next-level button raises the saved index";
    }
}

// The later call overwrites the state before any frame sees it, so the win leaves no event, page
// or confetti. The 121 frames are one to react and 120 to wait.
TEST_F(GameManagerTest, OnlyTheLastEndSetBeforeTheFrameCounts) {
    GameState::GamePass();
    GameState::GameOver();
    Frames(121);
    EXPECT_EQ(FinishedEvents(), 1u);
    EXPECT_EQ(Events().back(), Finished(false, 3));
    EXPECT_TRUE(fail->ActiveSelf());
    EXPECT_FALSE(pass->ActiveSelf());
    EXPECT_FALSE(confetti->GetNode().ActiveSelf());
}

TEST_F(GameManagerTest, ThePageWaitsWhileGameTimeStands) {
    GameState::GameOver();
    Frames(1);
    scene.GetTime().SetTimeScale(0.0);
    // More than twice the normal wait, yet none of it counts while the time scale is 0.
    Frames(300);
    EXPECT_FALSE(fail->ActiveSelf());
    scene.GetTime().SetTimeScale(1.0);
    Frames(120);
    EXPECT_TRUE(fail->ActiveSelf());
}

TEST_F(GameManagerTest, APendingPageIsDroppedWithTheUiItBelongsTo) {
    GameState::GameOver();
    Frames(1);
    scene.Destroy(canvasNode);
    // Runs well past the 120-frame wait, so a page callback that outlived the canvas would have
    // fired by now.
    Frames(150);
    EXPECT_TRUE(GameState::IsStateNone());
    EXPECT_EQ(FinishedEvents(), 1u);
    EXPECT_EQ(scene.FindPath("TempObj"), nullptr) << "the page callback must not run without its UI";
}

}  // namespace
}  // namespace game::testing
