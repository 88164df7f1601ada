#include "game/services/Jietu.h"

#include <array>
#include <cstdint>
#include <random>
#include <system_error>
#include <utility>

#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "game/services/DevKeys.h"

namespace game {
namespace {

std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

bool Jietu::MakeFolderInside(const std::filesystem::path& root, const std::filesystem::path& folder,
                             std::string& why) {
    // Step by step below the root, never through a symbolic link: a link standing in for one of the
    // folders could otherwise lead the files (and the folders made) anywhere.
    std::error_code rootError;
    std::filesystem::create_directories(root, rootError);
    if (rootError) {
        why = rootError.message();
        return false;
    }
    std::filesystem::path at = root;
    for (const std::filesystem::path& part : folder.lexically_relative(root)) {
        if (part == ".." || part == ".") {
            why = "it is not below the data dir";
            return false;
        }
        at /= part;
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::symlink_status(at, ec);
        if (std::filesystem::is_symlink(status)) {
            why = at.string() + " is a symbolic link";
            return false;
        }
        if (!std::filesystem::exists(status)) {
            std::filesystem::create_directory(at, ec);
            if (ec) {
                why = ec.message();
                return false;
            }
        } else if (!std::filesystem::is_directory(status)) {
            why = ec ? ec.message() : at.string() + " is not a folder";
            return false;
        }
    }
    return true;
}

void Jietu::SetFolderRoot(std::filesystem::path root) {
    _folderRoot = std::move(root);
}

const std::filesystem::path& Jietu::FolderRoot() {
    return _folderRoot;
}

std::filesystem::path Jietu::ScreenshotFolder(const std::filesystem::path& root, int width, int height) {
    return root / kFolderName / SizeText(width, height);
}

std::string Jietu::ScreenshotName(int width, int height, std::string_view guid) {
    return SizeText(width, height) + "_" + std::string(guid) + ".png";
}

std::string Jietu::NewGuid() {
    // Names only need to be unique, not replayable, so this draws from the machine's entropy rather than
    // the game's seeded generator (which would repeat names across runs with the same seed).
    static std::mt19937_64 generator{std::random_device{}()};
    std::array<uint8_t, 16> bytes;
    for (size_t i = 0; i < bytes.size(); i += 8) {
        const uint64_t word = generator();
        for (size_t j = 0; j < 8; ++j) {
            bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
        }
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the standard variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

void Jietu::Update() {
    th::Scene& scene = GetScene();
    const th::Input& input = scene.GetInput();
    if (DevKeys::MiddleDown(input)) {
        SaveScreenshot();
    }
    if (DevKeys::KeyDown(input, th::Key::Space)) {
        scene.GetTime().SetTimeScale(0.0f);
    }
    if (DevKeys::KeyDown(input, th::Key::A)) {
        scene.GetTime().SetTimeScale(1.0f);
    }
}

void Jietu::SaveScreenshot() {
    th::ScreenCapture& capture = th::ScreenCapture::Current();
    capture.RequestWindowSize(kCaptureWidth, kCaptureHeight);
    // The window applies a new size later, so this capture is named by the size it is taken at.
    const int width = th::Screen::Width();
    const int height = th::Screen::Height();
    if (_folderRoot.empty()) {
        th::Log::Warning("Screenshot not saved: no screenshot folder is set");
        return;
    }
    const std::filesystem::path folder = ScreenshotFolder(_folderRoot, width, height);
    std::string why;
    if (!MakeFolderInside(_folderRoot, folder, why)) {
        th::Log::Warning("Screenshot not saved: cannot use the folder " + folder.string() + " (" + why + ")");
        return;
    }
    const std::string name = ScreenshotName(width, height, NewGuid());
    const std::filesystem::path path = folder / name;
    if (!capture.Capture(path)) {
        th::Log::Warning("Screenshot not saved: no capture was made of " + path.string());
        return;
    }
    th::Log::Info("***Screenshot" + name + "***");
}

}  // namespace game
