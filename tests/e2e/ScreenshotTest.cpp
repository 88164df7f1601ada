#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <nlohmann/json.hpp>
#include "support/TempDir.h"

namespace {

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

/// Runs the built program with `arguments` (shell syntax) after the shell words `prefix`; its exit status.
int RunProgram(const std::string& arguments, const std::string& prefix = "") {
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver is unloaded at exit, so LeakSanitizer cannot match its allocations to a library name
    // and would blame them on our calls into GL; and its slow unwinder deadlocks with the software
    // rasteriser's JIT. Address and undefined-behaviour checks stay on in the child.
    std::string options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    options += ":detect_leaks=0:fast_unwind_on_malloc=1";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
#endif
    const int status = std::system((prefix + "'" + TIDEHOP_BINARY + "' " + arguments).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScreenshotTest : public testing::Test {
protected:
    th::test::TempDir temp_;
    std::filesystem::path dir_ = temp_.Path();
};

TEST_F(ScreenshotTest, DrawsTheGameIntoAPngOfTheAskedSize) {
    if (!HasDisplay()) {
        GTEST_SKIP() << "no display (DISPLAY and WAYLAND_DISPLAY unset): run under xvfb-run or scripts/test";
    }
    const std::filesystem::path png = dir_ / "shot.png";
    // A display is there, so a window and a GLES 3 context must come: any failure here is a real one.
    ASSERT_EQ(RunProgram("screenshot --out '" + png.string() + "' --frames 30 --size 300x520"), 0);
    ASSERT_TRUE(std::filesystem::exists(png));

    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(png.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 520);
    // A drawn scene (water, platforms, soldiers, text) has many colours; a failed draw is one flat clear.
    std::set<uint32_t> colours;
    for (int i = 0; i < w * h; ++i) {
        const stbi_uc* p = pixels + static_cast<ptrdiff_t>(i) * 4;
        colours.insert((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
    }
    stbi_image_free(pixels);
    EXPECT_GT(colours.size(), 50u);
}

// The numbers the rules run on are in the picture where they belong: each platform's load label and
// each gate's sign next to their platform, and actually drawn there (light text pixels at the spot),
// not only present in the scene. Not pixel-exact: a label may move a little with the camera or font.
TEST_F(ScreenshotTest, LoadLabelsAndGateSignsAreDrawnAtTheirPlatforms) {
    if (!HasDisplay()) {
        GTEST_SKIP() << "no display (DISPLAY and WAYLAND_DISPLAY unset): run under xvfb-run or scripts/test";
    }
    const std::filesystem::path png = dir_ / "shot.png";
    const std::filesystem::path labels = dir_ / "labels.jsonl";
    ASSERT_EQ(RunProgram("screenshot --out '" + png.string() + "' --labels-out '" + labels.string() +
                         "' --frames 120 --size 450x800 >/dev/null"),
              0);
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(png.string().c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    // Share of light grey pixels (white text under the guide page's tint) in a box of +-dx, +-dy
    // pixels around a point; the wood, the water and the ripples under a label are all coloured.
    auto lightShare = [&](int cx, int cy, int dx, int dy) {
        int light = 0, all = 0;
        for (int y = std::max(0, cy - dy); y <= std::min(h - 1, cy + dy); ++y) {
            for (int x = std::max(0, cx - dx); x <= std::min(w - 1, cx + dx); ++x) {
                const stbi_uc* p = pixels + (static_cast<ptrdiff_t>(y) * w + x) * 3;
                const int low = std::min({p[0], p[1], p[2]});
                const int high = std::max({p[0], p[1], p[2]});
                light += (low > 170 && high - low < 30) ? 1 : 0;
                ++all;
            }
        }
        return all ? static_cast<double>(light) / all : 0.0;
    };

    std::ifstream in(labels);
    std::vector<nlohmann::json> lines;
    std::vector<std::array<int, 4>> panels;
    std::set<std::string> panelNames;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
        if (lines.back().contains("ui")) {
            panelNames.insert(lines.back()["ui"].get<std::string>());
            panels.push_back(lines.back()["rect"].get<std::array<int, 4>>());
        }
    }
    EXPECT_EQ(panelNames, (std::set<std::string>{"HUD", "HINT"}))
        << "the HUD covers the top and the start hint the bottom; the boss's bar is off";
    std::set<std::string> loadsAt, signs;
    for (const nlohmann::json& label : lines) {
        if (label.contains("ui")) {
            continue;
        }
        const std::string text = label["text"];
        const std::string platform = label["platform"];
        const bool isLoad = text.find('/') != std::string::npos;
        const bool isSign = !text.empty() && (text[0] == '+' || text[0] == '-' || text[0] == 'x');
        if (!isLoad && !isSign) {
            continue;
        }
        SCOPED_TRACE(text + " of " + platform);
        ASSERT_FALSE(platform.empty()) << "a load or a sign belongs to a platform";
        const int x = label["x"], y = label["y"];
        const int px = label["platformX"], py = label["platformY"];
        EXPECT_LT(std::abs(x - px), 40) << "beside its platform";
        EXPECT_LT(std::abs(y - py), isSign ? 130 : 90) << "over or in front of its platform";
        EXPECT_TRUE(x > 0 && x < w && y > 0 && y < h) << "inside the picture";
        const int halfW = label["w"].get<int>() / 2, halfH = label["h"].get<int>() / 2;
        for (const std::array<int, 4>& r : panels) {
            const bool apart = x + halfW <= r[0] || x - halfW >= r[0] + r[2] || y + halfH <= r[1] ||
                               y - halfH >= r[1] + r[3];
            EXPECT_TRUE(apart) << "clear of the panel at " << r[0] << ", " << r[1];
        }
        // Within the label's own box: a label framed from farther away is drawn smaller.
        EXPECT_GT(lightShare(x, y, std::min(halfW, 22), std::min(halfH, 9)), 0.06)
            << "drawn: light text pixels at " << x << ", " << y;
        (isLoad ? loadsAt : signs).insert(platform);
    }
    stbi_image_free(pixels);
    EXPECT_EQ(loadsAt, (std::set<std::string>{"Start", "P1A", "P1B"}))
        << "every platform in view shows its load";
    EXPECT_EQ(signs, (std::set<std::string>{"P1A", "P1B"})) << "both gates of the first step show their sign";
}

TEST_F(ScreenshotTest, RefusesAMissingOutputFolderWithoutOpeningAWindow) {
    EXPECT_EQ(RunProgram("screenshot --out '" + (dir_ / "missing" / "shot.png").string() + "' 2>/dev/null"),
              2);
    EXPECT_EQ(RunProgram("screenshot --frames 5 2>/dev/null"), 2);
}

TEST_F(ScreenshotTest, SaysSoAndFailsWhenThereIsNoDisplay) {
    const std::filesystem::path png = dir_ / "shot.png";
    const std::filesystem::path log = dir_ / "err.txt";
    // SDL's X11 driver with no display to talk to: the window cannot open.
    EXPECT_EQ(RunProgram("screenshot --out '" + png.string() + "' 2>'" + log.string() + "'",
                         "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "),
              1);
    EXPECT_FALSE(std::filesystem::exists(png));
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("cannot open a window"), std::string::npos) << text;
}

}  // namespace
