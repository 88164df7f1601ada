/*
 * Drives the level manager through a scene's frame loop and checks which template an index
 * selects, what a load puts in place and what a refused load leaves untouched. Play saves an
 * index, lets the first frame load it and taps the guide page, and from there a test changes level
 * by the page button or by calling the manager. Results are read from the nodes under the root,
 * the camera, the static game state and the recorded events. An old copy lives until the end of
 * its frame, so children are counted only after a frame has run.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/DeferredTemplate.h"
#include "engine/core/MathUtil.h"
#include "game/core/Data.h"
#include "game/core/FlowFixture.h"
#include "game/core/LevelItem.h"
#include "game/encounters/Boss.h"

namespace game::testing {
namespace {

class LevelManagerTest : public FlowFixture {
protected:
    // Names carry the list position, L0 up to L(n-1), so the name of a loaded copy tells which
    // entry an index selected.
    std::vector<th::TemplateRef> Regular(int n) {
        std::vector<th::TemplateRef> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(Level("L" + std::to_string(i)));
        }
        return out;
    }

    /// Starts the scene at saved index `saved` and taps the guide page.
    void Play(int32_t saved) {
        // Saved before the first frame, because that frame loads the level the saved index names.
        prefs.SetInt("CUR_LEVEL", saved);
        Frames(1);
        Tap(kGuideAt);
    }

    void Click(glm::vec2 at) { Tap(at); }

    /// A level whose file is read when it is played, and turns out to have a problem then.
    static th::TemplateRef Unloadable() {
        // The callback fills the error list and the short reason and returns null, which is how a
        // deferred template says it has nothing to instantiate. The two unloadable cases below
        // look for both the precise error and the template's name.
        return th::TemplateRef(std::make_shared<th::DeferredTemplate>(
            "levels/bad.json", [](std::vector<std::string>& errors, std::string& why) {
                errors.push_back("levels/bad.json: /components/0/count: must be at least 0");
                why = "it has problems";
                return std::shared_ptr<const th::Template>();
            }));
    }
};

// Index 0 is the guide and any higher index is taken modulo the number of regular levels. L0
// therefore first appears at index n, not at 1: with 5 levels, 5 % 5 = 0 gives L0 and 11 % 5 = 1
// gives L1.
TEST_F(LevelManagerTest, IndexesMapToTheGuideOrCycleThroughTheLevels) {
    struct Case {
        int regular;
        int32_t index;
        const char* expected;
    };
    // The largest index is odd, so with 2 levels it must land on L1; arithmetic that adds to the
    // index before the modulo would overflow there.
    const Case cases[] = {
        {5, 0, "Guide"}, {5, 1, "L1"},
        {5, 4, "L4"},    {5, 5, "L0"},
        {5, 6, "L1"},    {5, 11, "L1"},
        {1, 1, "L0"},    {1, 7, "L0"},
        {2, 2, "L0"},    {2, std::numeric_limits<int32_t>::max(), "L1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("n=" + std::to_string(c.regular) + " index=" + std::to_string(c.index));
        LevelManager manager;
        manager.levels = Regular(c.regular);
        manager.guideLevel = Level("Guide");
        EXPECT_EQ(manager.TemplateFor(c.index).Path(), c.expected);
    }
}

TEST_F(LevelManagerTest, LoadingPlacesTheCopyAndTheCameraAndReportsTheSavedIndex) {
    Build(Regular(3), Level("Guide"));
    Play(2);
    ASSERT_EQ(LevelName(), "L2");
    th::Node* copy = Levels().front();
    EXPECT_EQ(copy->GetTransform().Position(), kRootAt);
    // The whole event list is compared, so a second start event from a doubled load would fail as
    // well.
    EXPECT_EQ(Events(), std::vector<std::string>{Started(2)});
    EXPECT_TRUE(GameState::IsStateStart());
    // The camera stood at the level's camera pose and keeps its offset to the still carrier.
    const th::Node* start = copy->Find("CameraStart");
    EXPECT_NEAR(glm::distance(cameraNode->GetTransform().Position(), start->GetTransform().Position()), 0.0f,
                1e-4f);
    // The dot product of two unit quaternions is 1 when they hold the same rotation with the same
    // sign.
    EXPECT_NEAR(glm::dot(cameraNode->GetTransform().Rotation(), start->GetTransform().Rotation()), 1.0f,
                1e-5f);
    EXPECT_EQ(follow->Target(), copy->Find("Carrier"));
    EXPECT_TRUE(follow->isOpen);
}

TEST_F(LevelManagerTest, TheNextLevelButtonRaisesTheIndexAndReplacesTheLevel) {
    Build(Regular(3), Level("Guide"));
    Play(0);
    ASSERT_EQ(LevelName(), "Guide");
    // An effect is left active on purpose, so that the level change has something to put back; the
    // loop over the pool's queues checks it.
    pool->SpawnFromPool("fx", glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    GameState::GamePass();
    // The page has to be up before the click, because the button is hit by position.
    Frames(121);
    ASSERT_TRUE(pass->ActiveSelf());

    Click(kButtonAt);
    EXPECT_EQ(Data::GetCurLevel(), 1);
    EXPECT_EQ(LevelName(), "L1");
    EXPECT_EQ(root->ChildCount(), 1) << "the old copy is gone at the end of the frame";
    // The label counts from one, so index 1 reads LEVEL 2.
    EXPECT_EQ(levelText->text, "LEVEL 2");
    EXPECT_FALSE(pass->ActiveSelf());
    EXPECT_FALSE(fail->ActiveSelf());
    EXPECT_FALSE(successEffect->ActiveSelf());
    EXPECT_FALSE(failEffect->ActiveSelf());
    EXPECT_TRUE(GameState::IsStateStart());
    for (const auto& [tag, queue] : pool->poolDictionary) {
        for (size_t i = 0; i < queue.Count(); ++i) {
            EXPECT_FALSE(queue.At(i)->ActiveSelf());
        }
    }
    EXPECT_EQ(follow->Target(), Levels().front()->Find("Carrier"));
    EXPECT_EQ(Events().back(), Started(1));
}

TEST_F(LevelManagerTest, TheRetryButtonReloadsTheSameIndex) {
    Build(Regular(3), Level("Guide"));
    Play(2);
    // Kept for its address only and never read after the click, when the node is gone. The new
    // copy is made while the old one still exists, so the two addresses differ.
    th::Node* before = Levels().front();
    GameState::GameOver();
    Frames(121);
    ASSERT_TRUE(fail->ActiveSelf());
    ui->ShowSuccessPage();  // under the fail page, as a debug key leaves it

    Click(kButtonAt);
    EXPECT_EQ(Data::GetCurLevel(), 2);
    ASSERT_EQ(LevelName(), "L2");
    EXPECT_NE(Levels().front(), before);
    EXPECT_EQ(levelText->text, "LEVEL 3");
    EXPECT_FALSE(fail->ActiveSelf());
    EXPECT_FALSE(pass->ActiveSelf());
    EXPECT_FALSE(successEffect->ActiveSelf());
    EXPECT_TRUE(GameState::IsStateStart());
    EXPECT_EQ(Events().back(), Started(2));
}

// The fight must drop the old boss inside the call, not when its node is freed. The new boss
// registers during the following frame, so a later clearing would wipe out that new registration.
TEST_F(LevelManagerTest, ClearingForgetsTheBossFightAtOnce) {
    const std::string withBoss =
        R"([{"type": "LevelItem", "Player": "@Carrier", "cameraStartTran": "@CameraStart"},
                                     {"type": "Boss"}])";
    Build({Level("L0", withBoss), Level("L1", withBoss)}, Level("Guide"));
    Play(1);
    ASSERT_TRUE(fight->boss);
    levelManager->RestLevel();
    EXPECT_FALSE(fight->boss) << "forgotten before the old copy is freed";
    Frames(1);
    EXPECT_TRUE(fight->boss) << "the new copy's boss registered";
    EXPECT_EQ(&fight->boss->GetNode(), Levels().front());
}

// The retry keeps index 1 and the next step raises it to 2, so L2 must stand alone. The copy made
// in between never sees a full frame, yet it has to be removed like the first one.
TEST_F(LevelManagerTest, TwoLevelChangesInOneFrameLeaveOneLevel) {
    Build(Regular(3), Level("Guide"));
    Play(1);
    levelManager->RestLevel();
    levelManager->NextLevel();
    Frames(1);
    EXPECT_EQ(root->ChildCount(), 1);
    EXPECT_EQ(LevelName(), "L2");
}

TEST_F(LevelManagerTest, AnUnservableLoadIsRefusedWholeAndNamed) {
    const std::string noItem = R"([{"type": "WakeProbe"}])";
    const std::string noPlayer = R"([{"type": "LevelItem", "cameraStartTran": "@CameraStart"}])";
    const std::string noPose = R"([{"type": "LevelItem", "Player": "@Carrier"}])";
    struct Case {
        const char* name;
        int32_t saved;
        std::function<void(LevelManager&)> setUp;
        const char* error;
    };
    // With three regular levels, index 4 selects entry 4 % 3 = 1, which is why the empty entry is
    // put at levels[1], while index 2 selects levels[2].
    const Case cases[] = {
        {"negative index", -1, [](LevelManager&) {}, "level -1 cannot be loaded: the index is negative"},
        {"lowest index", std::numeric_limits<int32_t>::min(), [](LevelManager&) {}, "the index is negative"},
        {"empty guide", 0, [](LevelManager& m) { m.guideLevel = {}; },
         "level 0 cannot be loaded: guideLevel is empty"},
        {"empty list", 4, [](LevelManager& m) { m.levels.clear(); },
         "level 4 cannot be loaded: levels is empty"},
        {"empty entry", 4, [](LevelManager& m) { m.levels[1] = {}; }, "levels[1] is empty"},
        {"no LevelItem", 2, [&](LevelManager& m) { m.levels[2] = Level("Bad", noItem); },
         "'Bad' has no LevelItem"},
        {"no Player", 2, [&](LevelManager& m) { m.levels[2] = Level("Bad", noPlayer); },
         "LevelItem.Player is empty"},
        {"no pose", 2, [&](LevelManager& m) { m.levels[2] = Level("Bad", noPose); },
         "cameraStartTran is empty"},
        {"no level root", 2, [](LevelManager& m) { m.readLevel = nullptr; }, "readLevel is empty"},
        {"unloadable file", 2, [&](LevelManager& m) { m.levels[2] = Unloadable(); },
         "levels/bad.json: /components/0/count: must be at least 0"},
        {"unloadable file, named", 2, [&](LevelManager& m) { m.levels[2] = Unloadable(); },
         "level template 'levels/bad.json' could not be built"},
    };
    Build(Regular(3), Level("Guide"));
    Frames(1);
    // The root is emptied first, so any child found after a refused load can only come from that
    // load. The node count is taken a frame later, once the destroyed level has left it.
    scene.Destroy(Levels().front());
    Frames(1);
    const size_t nodesBefore = scene.NodeCount();
    const th::TemplateRef guideLevel = levelManager->guideLevel;
    const std::vector<th::TemplateRef> regular = levelManager->levels;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case breaks one of these fields, so all three are restored before the next case
        // breaks its own.
        levelManager->guideLevel = guideLevel;
        levelManager->levels = regular;
        levelManager->readLevel = root;
        c.setUp(*levelManager);
        const glm::vec3 cameraAt{5.0f, 5.0f, 5.0f};
        cameraNode->GetTransform().SetPosition(cameraAt);
        GameState::GameStart();
        // Counted after GameStart, so that only what the load itself adds can make a difference.
        const size_t events = Events().size();
        const int awakes = WakeProbe::awakes;
        // Without this, a message from an earlier case could satisfy the check of a later one.
        log.Clear();

        prefs.SetInt("CUR_LEVEL", c.saved);
        levelManager->LoadLevel(c.saved);
        Frames(1);
        EXPECT_TRUE(log.HasPart(c.error));
        EXPECT_EQ(root->ChildCount(), 0);
        EXPECT_EQ(scene.NodeCount(), nodesBefore) << "nothing of the refused copy is left";
        EXPECT_EQ(WakeProbe::awakes, awakes) << "the refused copy never came to life";
        EXPECT_EQ(cameraNode->GetTransform().Position(), cameraAt);
        EXPECT_TRUE(GameState::IsStateStart());
        EXPECT_EQ(Events().size(), events);
    }
}

}  // namespace
}  // namespace game::testing
