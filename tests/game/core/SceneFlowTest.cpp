#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "engine/EngineComponents.h"
#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsConfig.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/Log.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/RecordingVibrationBridge.h"
#include "engine/platform/Services.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameComponents.h"
#include "game/core/Data.h"
#include "game/core/GameRandom.h"
#include "game/core/GameState.h"
#include "game/core/LevelManager.h"
#include "game/services/VibratorManager.h"

namespace game {
namespace {

/// The shipped scene and levels, played through the frame loop: the start, a loss and its retry, a win
/// and its next level, with the pages and buttons where the scene puts them.
class SceneFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        th::Log::SetStderrEnabled(false);
        // Taps are given as positions, so the screen size is fixed before anything is laid out.
        th::Screen::SetSize(th::Screen::kReferenceWidth, th::Screen::kReferenceHeight);
        th::Services::SetPrefs(&prefs);
        th::Services::SetAnalytics(&analytics);
        th::Services::SetVibrationBridge(&bridge);
        VibratorManager::ResetStatics();
        GameState::GameNone();
        // A fixed seed gives every run the same random choices.
        GameRandom::Seed(3);
        // Component types go into the registry before the library loads a template, because the
        // templates name components by type.
        th::RegisterEngineComponents(registry);
        RegisterGameComponents(registry);
        library = std::make_unique<th::TemplateLibrary>(TIDEHOP_FLOW_ASSETS_DIR, registry);
        th::TemplateLibrary::SetDefault(library.get());
        th::Animator::SetAssetsRoot(library->AssetsRoot());
        std::vector<std::string> errors;
        ASSERT_TRUE(th::LoadPhysicsConfig(library->AssetsRoot() + "/physics.json", errors));
        sceneTemplate = library->LoadScene("scene.json", errors);
        // The error list can be empty, and front() on an empty vector is undefined, hence the
        // guard.
        ASSERT_TRUE(sceneTemplate) << (errors.empty() ? "" : errors.front());
        scene = std::make_unique<th::Scene>();
        scene->MakeActive();
        scene->GetInput().SetSource(&input);
    }
    void TearDown() override {
        // The scene goes first, while the library and the services its components may use are
        // still in place. The global pointers are cleared afterwards because they point at members
        // of this fixture, which die with it.
        scene.reset();
        th::TemplateLibrary::SetDefault(nullptr);
        th::Layers::Reset();
        th::PhysicsConfig::Reset();
        GameState::GameNone();
        VibratorManager::ResetStatics();
        th::Services::SetVibrationBridge(nullptr);
        th::Services::SetAnalytics(nullptr);
        th::Services::SetPrefs(nullptr);
        th::Log::SetStderrEnabled(true);
    }

    th::Node* Find(const char* path) const {
        // The failure names the path here, before a caller goes on to use the result.
        th::Node* n = scene->FindPath(path);
        EXPECT_NE(n, nullptr) << path;
        return n;
    }
    glm::vec2 CentreOf(const char* path) const {
        std::array<glm::vec2, 4> corners;
        Find(path)->GetComponent<th::RectTransform>()->GetWorldCorners(corners);
        // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (100, 40) and
        // (300, 80) give (200, 60).
        return (corners[0] + corners[2]) * 0.5f;
    }
    void Tap(glm::vec2 at) {
        // Press and release are both queued before the frame, so one call makes a whole tap and
        // plays it.
        input.Press(at);
        input.Release();
        scene->RunFrames(1);
    }
    /// Names of the level copies that will still exist after this frame.
    std::vector<std::string> Levels() const {
        std::vector<std::string> out;
        th::Node* root = Find("/LevelRoot");
        for (int i = 0; i < root->ChildCount(); ++i) {
            // A destroyed copy remains a child until the end of its frame, so right after a level
            // change the root can hold both the old and the new one.
            if (!root->GetChild(i)->IsDestroying()) {
                out.push_back(root->GetChild(i)->Name());
            }
        }
        return out;
    }
    std::string Label() const {
        return Find("/UICamera/Canvas/Hud/LevelText")->GetComponent<th::Text>()->text;
    }

    // Members are destroyed in reverse order, so the scene stays last: it goes before the input
    // source, the registry and the library it was built from.
    th::MemoryPrefs prefs;
    th::JsonLinesAnalytics analytics;
    th::RecordingVibrationBridge bridge;
    th::MemoryLogSink log;
    th::ScriptedInput input;
    th::ComponentRegistry registry;
    std::unique_ptr<th::TemplateLibrary> library;
    th::TemplateRef sceneTemplate;
    std::unique_ptr<th::Scene> scene;
};

TEST_F(SceneFlowTest, ALossIsRetriedAndAWinLeadsToTheNextLevel) {
    // Index 1 is a regular level, so the run does not start on the guide level; the guide page
    // still has to be tapped.
    prefs.SetInt("CUR_LEVEL", 1);
    sceneTemplate.Get()->InstantiateRoots(*scene);
    scene->RunFrames(1);
    const std::vector<std::string> first = Levels();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(Label(), "LEVEL 2");
    EXPECT_TRUE(GameState::IsStateNone());

    Tap(CentreOf("/UICamera/Canvas/GuidePage"));
    ASSERT_TRUE(GameState::IsStateStart());
    EXPECT_FALSE(Find("/UICamera/Canvas/GuidePage")->ActiveSelf());

    GameState::GameOver();
    scene->RunFrames(121);
    ASSERT_TRUE(Find("/UICamera/Canvas/FailPage")->ActiveSelf());
    Tap(CentreOf("/UICamera/Canvas/FailPage/Button"));
    // After a retry the game runs at once, with no second tap on the guide page.
    EXPECT_TRUE(GameState::IsStateStart());
    EXPECT_EQ(Data::GetCurLevel(), 1);
    EXPECT_EQ(Levels(), first);
    EXPECT_FALSE(Find("/UICamera/Canvas/FailPage")->ActiveSelf());

    GameState::GamePass();
    scene->RunFrames(121);
    ASSERT_TRUE(Find("/UICamera/Canvas/PassPage")->ActiveSelf());
    EXPECT_TRUE(Find("/MainCamera/Confetti")->ActiveSelf());
    Tap(CentreOf("/UICamera/Canvas/PassPage/Button"));
    EXPECT_TRUE(GameState::IsStateStart());
    EXPECT_EQ(Data::GetCurLevel(), 2);
    EXPECT_EQ(Label(), "LEVEL 3");
    const std::vector<std::string> next = Levels();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NE(next, first);
    // Levels() skips copies marked for destruction, but ChildCount() does not, so one more frame
    // has to pass before the old copy drops out of the count.
    scene->RunFrames(1);
    EXPECT_EQ(Find("/LevelRoot")->ChildCount(), 1);

    // The full list is compared, so order and repeats count too: every finish stands between its
    // own start and the next one, and the retried level starts twice. The level field is the saved
    // index, not the number on the label.
    const std::vector<std::string> expected = {
        R"({"event":"level_started","level":"1"})",
        R"({"event":"level_finished","completed":false,"score":0.0,"level":"1"})",
        R"({"event":"level_started","level":"1"})",
        R"({"event":"level_finished","completed":true,"score":1.0,"level":"1"})",
        R"({"event":"level_started","level":"2"})",
    };
    EXPECT_EQ(analytics.Lines(), expected);
}

TEST_F(SceneFlowTest, OnlyTheLevelsMadeCurrentAreRead) {
    prefs.SetInt("CUR_LEVEL", 2);
    sceneTemplate.Get()->InstantiateRoots(*scene);
    LevelManager* levels = LevelManager::Instance();
    ASSERT_NE(levels, nullptr);
    // Index 3 has to reach entry 3 without wrapping round to one that has already been read, which
    // takes at least four regular levels.
    ASSERT_GT(levels->levels.size(), 3u);
    // Which of the guide (0) and the regular levels (1..n) have been read.
    auto read = [&] {
        std::vector<size_t> out;
        if (levels->guideLevel.Loaded()) {
            out.push_back(0);
        }
        for (size_t i = 0; i < levels->levels.size(); ++i) {
            if (levels->levels[i].Loaded()) {
                out.push_back(i + 1);
            }
        }
        return out;
    };
    scene->RunFrames(1);
    // Index 2 selects entry 2, which the helper lists as 3. The guide and all other levels must
    // stay unread.
    EXPECT_EQ(read(), std::vector<size_t>({3}));
    levels->NextLevel();
    scene->RunFrames(1);
    EXPECT_EQ(read(), std::vector<size_t>({3, 4}));
    EXPECT_EQ(Levels().size(), 1u) << "the previous level's copy is gone";
    EXPECT_EQ(Data::GetCurLevel(), 3);
}

/// Resident memory of this process, in bytes.
size_t ResidentBytes() {
    // The first two numbers of this file are the total and the resident size in pages, so 2500
    // resident pages of 4096 bytes make 10,240,000 bytes. If the file cannot be opened, the result
    // is 0.
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

TEST_F(SceneFlowTest, AThousandLevelChangesKeepMemoryFlat) {
    sceneTemplate.Get()->InstantiateRoots(*scene);
    scene->RunFrames(1);
    LevelManager* levels = LevelManager::Instance();
    ASSERT_NE(levels, nullptr);
    const int shipped = static_cast<int>(levels->levels.size());
    ASSERT_GT(shipped, 0);
    // Each level plays a few frames before the next: its copy is made, woken, stepped and destroyed.
    auto change = [&] {
        levels->NextLevel();
        scene->RunFrames(3);
    };
    // The first round of the shipped levels sets the high-water mark of every kind of level.
    for (int i = 0; i < shipped; ++i) {
        change();
    }
    // Measured after every level has been loaded once, so the cost of reading the templates is not
    // taken for growth.
    const size_t first = ResidentBytes();
    // The warm-up counts toward the thousand. No index was saved, so the run starts at 0 and must
    // end at exactly 1000.
    for (int i = shipped; i < 1000; ++i) {
        change();
    }
    const size_t last = ResidentBytes();
    EXPECT_EQ(Data::GetCurLevel(), 1000);
    EXPECT_EQ(Levels().size(), 1u);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer holds freed memory back on purpose, so resident memory says nothing here; the run
    // still checks every level change for leaks and misuse.
    (void)first;
    (void)last;
#else
    // Five percent leaves room for the allocator's own variation: from 100 MB the end may be at
    // most 105 MB.
    EXPECT_LE(static_cast<double>(last), static_cast<double>(first) * 1.05)
        << "resident memory grew from " << first / 1024 << " KB to " << last / 1024 << " KB";
#endif
}

}  // namespace
}  // namespace game
