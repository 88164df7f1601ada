#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace game {

/// Desktop debug keys, read every frame from the scene's input:
/// - middle mouse button: asks the window for the 750 x 1334 portrait reference size, then saves a
///   capture of the game view through `th::ScreenCapture::Current()` as
///   `FolderRoot()/Tidehop_Screenshot/<w>x<h>/<w>x<h>_<guid>.png`, where <w>x<h> is the screen size in
///   that frame and <guid> a new random GUID in its hyphenated form, and logs
///   "***Screenshot<file name>***". Nothing is ever written outside the folder root: without a root,
///   or when the folder cannot be made, or when the capture writes no file (headless), nothing is
///   saved and a warning says so instead of the line above;
/// - Space: sets the time scale to 0 (the game freezes); A: sets it back to 1.
/// The keys are read in that order, so Space and A in one frame leave the time scale at 1.
class Jietu : public th::Component {
public:
    static constexpr int kCaptureWidth = 750;
    static constexpr int kCaptureHeight = 1334;
    /// The folder under the root that holds every screenshot, by screen size.
    static constexpr std::string_view kFolderName = "Tidehop_Screenshot";

    /// Where screenshots go: a folder the user can write, the user data dir, which the app sets at start.
    /// Empty (the default) saves nothing.
    static void SetFolderRoot(std::filesystem::path root);
    static const std::filesystem::path& FolderRoot();

    /// `root/Tidehop_Screenshot/<width>x<height>`.
    static std::filesystem::path ScreenshotFolder(const std::filesystem::path& root, int width, int height);
    /// `<width>x<height>_<guid>.png`.
    static std::string ScreenshotName(int width, int height, std::string_view guid);
    /// Makes `root` when missing, then `folder` (below `root`) and its missing parents below `root`, one
    /// by one. False with the
    /// reason in `why` when one of them is a symbolic link or not a folder, or cannot be made: screenshots
    /// never leave the data dir.
    static bool MakeFolderInside(const std::filesystem::path& root, const std::filesystem::path& folder,
                                 std::string& why);
    /// A random (version 4) GUID in its standard text form: 8-4-4-4-12 lowercase hexadecimal digits.
    static std::string NewGuid();

    void Update() override;

private:
    static void SaveScreenshot();

    static inline std::filesystem::path _folderRoot;
};

}  // namespace game
