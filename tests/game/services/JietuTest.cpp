/*
 * Checks a development tool that saves a screenshot on a middle click and stops or resumes game
 * time from the keyboard. Each test drives the tool through scripted input and one or more frames,
 * then looks at three places: the paths handed to the current screen capture, the folders on disk
 * and the log. The capture, the folder root, the screen size and the development key switch are
 * static, so the fixture sets what it needs and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Log.h"
#include "engine/render/RecordingScreenCapture.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "game/services/DevKeysOn.h"
#include "game/services/Jietu.h"
#include "support/TempDir.h"

namespace game {
namespace {

namespace fs = std::filesystem;

/// A window's capture as far as the caller can tell: it answers true and notes where it "wrote".
class SucceedingCapture : public th::ScreenCapture {
public:
    void RequestWindowSize(int width, int height) override { sizes.emplace_back(width, height); }
    bool Capture(const fs::path& path) override {
        paths.push_back(path);
        return true;
    }
    std::vector<glm::ivec2> sizes;
    std::vector<fs::path> paths;
};

class JietuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Jietu::SetFolderRoot(root);
        DevKeys::SetEnabled(true);
        scene.GetInput().SetSource(&input);
        scene.CreateNode("Tools")->AddComponent<Jietu>();
    }
    void TearDown() override {
        DevKeys::SetEnabled(false);
        // A test's capture is a local object that no longer exists here, so the static pointer to
        // it must go; null brings back the default capture.
        th::ScreenCapture::SetCurrent(nullptr);
        Jietu::SetFolderRoot({});
        // Other tests rely on the reference size, such as the link test, which expects the folder
        // name 750x1334.
        th::Screen::SetSize(th::Screen::kReferenceWidth, th::Screen::kReferenceHeight);
    }

    void MiddleClick() {
        // Press and release both come before the frame, so the tool has to notice a click that
        // begins and ends within one frame.
        input.Press({10, 10}, th::PointerButton::Middle);
        input.Release(th::PointerButton::Middle);
        scene.RunFrames(1);
    }

    th::test::TempDir temp;
    // Not made yet: the tool makes the folders it needs.
    fs::path root = temp / "data";
    th::MemoryLogSink sink;
    th::Scene scene;
    th::ScriptedInput input;
};

TEST_F(JietuTest, MiddleClickSavesIntoTheSizeFolderUnderTheRootWithASizeAndGuidName) {
    struct Case {
        int width, height;
        const char* size;
    };
    // The second size is twice the reference, which shows that folder and file names follow the
    // current screen size.
    for (const Case& c : {Case{750, 1334, "750x1334"}, Case{1500, 2668, "1500x2668"}}) {
        SCOPED_TRACE(c.size);
        SucceedingCapture capture;
        th::ScreenCapture::SetCurrent(&capture);
        th::Screen::SetSize(c.width, c.height);
        sink.Clear();

        MiddleClick();

        ASSERT_EQ(capture.paths.size(), 1u);
        const fs::path folder = root / "Tidehop_Screenshot" / c.size;
        EXPECT_EQ(capture.paths[0].parent_path(), folder);
        EXPECT_TRUE(fs::is_directory(folder));
        const std::string name = capture.paths[0].filename().string();
        // The fixed 4 and the [89ab] digit are the version and variant marks of a random (version
        // 4) UUID.
        EXPECT_TRUE(std::regex_match(
            name, std::regex(std::string(c.size) +
                             "_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.png")))
            << name;
        EXPECT_TRUE(sink.Has("***Screenshot" + name + "***"));
        // The window is asked for the portrait reference size whatever the screen is now.
        ASSERT_EQ(capture.sizes.size(), 1u);
        EXPECT_EQ(capture.sizes[0], glm::ivec2(750, 1334));
        // The capture ends with this pass of the loop, so it is taken out of use before it is
        // destroyed.
        th::ScreenCapture::SetCurrent(nullptr);
    }
}

TEST_F(JietuTest, EveryClickGetsItsOwnFileAndOtherButtonsTakeNone) {
    SucceedingCapture capture;
    th::ScreenCapture::SetCurrent(&capture);
    input.Press({10, 10});
    input.Release();
    scene.RunFrames(1);
    EXPECT_TRUE(capture.paths.empty());

    MiddleClick();
    MiddleClick();
    ASSERT_EQ(capture.paths.size(), 2u);
    // Both clicks share one folder and one size, so only the GUID part can keep the second file
    // from replacing the first.
    EXPECT_NE(capture.paths[0], capture.paths[1]);
}

TEST_F(JietuTest, NoCaptureMadeIsNeverLoggedAsSaved) {
    // Headless: the default capture records the file it was asked for and writes nothing.
    auto& headless = dynamic_cast<th::RecordingScreenCapture&>(th::ScreenCapture::Current());
    headless.Clear();
    MiddleClick();
    // The tool did ask for a capture, so the missing success message comes from the capture's
    // answer and not from an ignored click.
    ASSERT_EQ(headless.CapturePaths().size(), 1u);
    EXPECT_FALSE(fs::exists(headless.CapturePaths()[0]));
    EXPECT_FALSE(sink.HasPart("***Screenshot"));
    EXPECT_TRUE(
        sink.Has("Screenshot not saved: no capture was made of " + headless.CapturePaths()[0].string()));

    // Without a folder root nothing is written anywhere, not even a folder.
    headless.Clear();
    Jietu::SetFolderRoot({});
    // The first click may have made folders here; with them gone, the check below shows that the
    // second click makes none.
    fs::remove_all(root);
    MiddleClick();
    EXPECT_TRUE(headless.CapturePaths().empty());
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(sink.Has("Screenshot not saved: no screenshot folder is set"));
}

TEST_F(JietuTest, ALinkStandingInForAScreenshotFolderIsNotFollowed) {
    SucceedingCapture capture;
    th::ScreenCapture::SetCurrent(&capture);
    const fs::path outside = root.string() + "-outside";
    fs::create_directories(outside);
    fs::create_directories(root);
    // The link stands first for the screenshot folder itself and then for the size folder inside a
    // real screenshot folder, so both levels have to be checked.
    for (const fs::path& link : {root / "Tidehop_Screenshot", root / "Tidehop_Screenshot" / "750x1334"}) {
        SCOPED_TRACE(link.string());
        // This removes the previous pass's link itself and leaves the folder it points to alone.
        fs::remove_all(root / "Tidehop_Screenshot");
        fs::create_directories(link.parent_path());
        fs::create_directory_symlink(outside, link);
        sink.Clear();
        MiddleClick();
        EXPECT_TRUE(capture.paths.empty());
        EXPECT_TRUE(fs::is_empty(outside)) << "nothing made or written through the link";
        EXPECT_TRUE(sink.HasPart(link.string() + " is a symbolic link"));
    }
    fs::remove_all(outside);
}

TEST_F(JietuTest, APlayersRunHasNoScreenshotOrTimeKeys) {
    DevKeys::SetEnabled(false);
    MiddleClick();
    input.TapKey(th::Key::Space);
    scene.RunFrames(1);
    EXPECT_EQ(scene.GetTime().TimeScale(), 1.0);
    // The root did not exist when the test began, so its absence shows that the click did not even
    // prepare a folder.
    EXPECT_FALSE(fs::exists(root)) << "no screenshot folder";
    EXPECT_FALSE(sink.HasPart("***Screenshot"));
}

TEST_F(JietuTest, SpaceFreezesTimeAndAResumesIt) {
    struct Case {
        std::vector<th::Key> keys;  ///< one key a frame
        double timeScale;
    };
    // The last key decides: A then Space ends at 0. Space twice also ends at 0, so Space is no
    // toggle, and A alone leaves the normal scale of 1.
    const std::vector<Case> cases = {
        {{th::Key::Space}, 0.0},
        {{th::Key::Space, th::Key::A}, 1.0},
        {{th::Key::A}, 1.0},
        {{th::Key::A, th::Key::Space}, 0.0},
        {{th::Key::Space, th::Key::Space}, 0.0},
    };
    for (const Case& c : cases) {
        // A new scene for each case starts at time scale 1, so a freeze from one case cannot carry
        // over into the next.
        th::Scene fresh;
        fresh.GetInput().SetSource(&input);
        fresh.CreateNode("Tools")->AddComponent<Jietu>();
        fresh.RunFrames(1);
        for (th::Key k : c.keys) {
            input.TapKey(k);
            fresh.RunFrames(1);
        }
        EXPECT_EQ(fresh.GetTime().TimeScale(), c.timeScale) << c.keys.size() << " keys";
    }
}

}  // namespace
}  // namespace game
