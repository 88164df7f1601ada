// The whole game as a player meets it: a real window under X, driven by real X input (xdotool), from a
// fresh data dir through the tutorial and level 1 to their win pages, then a relaunch.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include "support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    return x && *x;
}

bool HasXdotool() {
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Runs a shell command; its standard output, trimmed of the last newline.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe)) {
            out += buffer;
        }
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

/// One saved integer setting, read straight from the settings file the game wrote.
std::optional<long long> SavedInt(const fs::path& prefs, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<long long> value;
    if (sqlite3_open_v2(prefs.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &statement, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                value = sqlite3_column_int64(statement, 0);
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

bool SetSavedInt(const fs::path& prefs, const std::string& key, long long value) {
    sqlite3* db = nullptr;
    bool done = false;
    if (sqlite3_open(prefs.c_str(), &db) == SQLITE_OK) {
        const std::string sql =
            "UPDATE prefs SET value = " + std::to_string(value) + " WHERE key = '" + key + "'";
        done =
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK && sqlite3_changes(db) == 1;
    }
    sqlite3_close(db);
    return done;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    static Picture Load(const fs::path& png) {
        Picture p;
        int channels = 0;
        if (stbi_uc* pixels = stbi_load(png.c_str(), &p.width, &p.height, &channels, 3)) {
            p.rgb.assign(pixels, pixels + static_cast<ptrdiff_t>(p.width) * p.height * 3);
            stbi_image_free(pixels);
        }
        return p;
    }
    /// Pixel (x, y) from the top left, fractions of the picture.
    const unsigned char* At(double fx, double fy) const {
        const int x = std::min(width - 1, std::max(0, static_cast<int>(fx * width)));
        const int y = std::min(height - 1, std::max(0, static_cast<int>(fy * height)));
        return &rgb[(static_cast<size_t>(y) * width + x) * 3];
    }
    /// Share of the pixels of a box (fractions, from the top left) for which `test` holds.
    template <class Test>
    double Share(double x0, double y0, double x1, double y1, Test test) const {
        int hits = 0, all = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y) {
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
                const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                hits += test(p[0], p[1], p[2]) ? 1 : 0;
                ++all;
            }
        }
        return all ? static_cast<double>(hits) / all : 0.0;
    }
};

/// Mean absolute difference of two equally sized pictures over a box (fractions from the top left), 0..255.
double Difference(const Picture& a, const Picture& b, double x0, double y0, double x1, double y1) {
    if (a.width != b.width || a.height != b.height) {
        return 255.0;
    }
    double sum = 0.0;
    int count = 0;
    for (int y = static_cast<int>(y0 * a.height); y < static_cast<int>(y1 * a.height); ++y) {
        for (int x = static_cast<int>(x0 * a.width); x < static_cast<int>(x1 * a.width); ++x) {
            const size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(static_cast<int>(a.rgb[i + c]) - static_cast<int>(b.rgb[i + c]));
            }
            count += 3;
        }
    }
    return count ? sum / count : 0.0;
}

/// Share of the pixels of a box (fractions from the top left) that are near white in one picture and
/// not in the other: where light text or a light figure changed.
double LightChange(const Picture& a, const Picture& b, double x0, double y0, double x1, double y1) {
    if (a.width != b.width || a.height != b.height) {
        return 1.0;
    }
    const auto light = [](const unsigned char* p) { return std::min({p[0], p[1], p[2]}) > 200; };
    int changed = 0, all = 0;
    for (int y = static_cast<int>(y0 * a.height); y < static_cast<int>(y1 * a.height); ++y) {
        for (int x = static_cast<int>(x0 * a.width); x < static_cast<int>(x1 * a.width); ++x) {
            const size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
            changed += light(&a.rgb[i]) != light(&b.rgb[i]) ? 1 : 0;
            ++all;
        }
    }
    return all ? static_cast<double>(changed) / all : 0.0;
}

/// User plus system CPU seconds a process has used so far, from /proc; -1 when it cannot be read.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name (which may hold blanks) start behind its closing parenthesis.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::stod(field);
        }
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

/// The options a sanitizer build's child runs with: as for the screenshot tests, the GL driver's
/// allocations cannot be told from ours at exit, and the slow unwinder makes every frame crawl (and can
/// deadlock with the software rasteriser's JIT). Address and undefined-behaviour checks stay on.
void PrepareChildEnvironment() {
#if defined(__SANITIZE_ADDRESS__)
    std::string options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    if (options.find(":detect_leaks=0:fast_unwind_on_malloc=1") == std::string::npos) {
        options += ":detect_leaks=0:fast_unwind_on_malloc=1";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
    }
#endif
}

/// The game in a window of its own, found by its title and driven with xdotool.
class GameWindow {
public:
    static constexpr int kWidth = 450;
    static constexpr int kHeight = 800;

    explicit GameWindow(const fs::path& dataDir) {
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        // Development keys on: the test takes its pictures with the middle button.
        std::vector<std::string> args = {TIDEHOP_BINARY, "--data-dir", dataDir.string(), "--size", size,
                                         "--seed",       "1",          "--dev"};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        PrepareChildEnvironment();
        if (posix_spawn(&pid_, TIDEHOP_BINARY, nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
            return;
        }
        // The window exists once SDL maps it; a loaded scene draws within a second or two after.
        // SDL may create and destroy a probing window while the game starts; a search that meets it as it
        // goes ends with an X error and finds nothing, so it is tried again.
        for (int attempt = 0; attempt < 5 && window_.empty(); ++attempt) {
            window_ = Output("timeout 60 xdotool search --sync --onlyvisible --pid " + std::to_string(pid_) +
                             " --name '^Tidehop$' | head -n 1");
        }
        // The scene runs once its music starts (a line of the log); input before that may be lost to a
        // slow first frame.
        for (int waited = 0;
             waited < 600 && ReadFile(dataDir / "tidehop.log").find("PlayBgm") == std::string::npos;
             ++waited) {
            std::this_thread::sleep_for(100ms);
        }
        std::this_thread::sleep_for(1500ms);
    }
    ~GameWindow() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool Open() const { return pid_ > 0 && !window_.empty(); }
    pid_t Pid() const { return pid_; }

    void Xdo(const std::string& commands) const {
        const std::string line = "xdotool " + commands;
        EXPECT_EQ(std::system(line.c_str()), 0) << line;
    }
    std::string MoveTo(double x, double y) const {
        return "mousemove --window " + window_ + " " + std::to_string(static_cast<int>(std::lround(x))) +
               " " + std::to_string(static_cast<int>(std::lround(y))) + " ";
    }
    /// A press and release at a window point (pixels from the top left). Each step of the finger is held
    /// for longer than a frame of a slow (sanitizer) build, so that no frame sees a press and its release
    /// at once.
    void Tap(double x, double y) const { Xdo(MoveTo(x, y) + "sleep 0.1 mousedown 1 sleep 0.35 mouseup 1"); }
    /// Press in the middle, pull 100 pixels away from where the carrier should go, release: the aim
    /// points against the pull, at `degrees` from straight ahead (positive to the right).
    void Jump(double degrees) const {
        const double rad = degrees * std::numbers::pi / 180.0;
        const double cx = kWidth * 0.5, cy = kHeight * 0.5;
        std::string drag = MoveTo(cx, cy) + "sleep 0.1 mousedown 1 sleep 0.3 ";
        for (int step = 1; step <= 5; ++step) {
            const double f = 100.0 * step / 5.0;
            drag += MoveTo(cx - std::sin(rad) * f, cy + std::cos(rad) * f) + "sleep 0.12 ";
        }
        Xdo(drag + "sleep 0.3 mouseup 1");
    }
    /// Asks the window to go back to the test's size (a screenshot asks for another one).
    void Resize() const {
        Xdo("windowsize --sync " + window_ + " " + std::to_string(kWidth) + " " + std::to_string(kHeight));
    }
    void MiddleClick(double x, double y) const { Xdo(MoveTo(x, y) + "click 2"); }
    void Key(const std::string& key) const { Xdo("key --window " + window_ + " " + key); }

    /// Waits for the program to end by itself; its exit status, or -1.
    int Wait(std::chrono::seconds limit) {
        for (auto waited = 0ms; waited < limit; waited += 100ms) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(100ms);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    std::string window_;
    bool exited_ = false;
};

// Where the page's button sits in a 450 x 800 window: a quarter of the height up from the bottom.
constexpr double kButtonX = 225.0;
constexpr double kButtonY = 800.0 * 0.75;

class PlayTest : public testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay() || !HasXdotool()) {
            GTEST_SKIP() << "needs an X display and xdotool: run under xvfb-run or scripts/test";
        }
    }
    // TIDEHOP_E2E_KEEP=1 keeps a copy of the player's files and pictures for a look, beside the test's
    // own folder (which goes with the fixture).
    void TearDown() override {
        if (std::getenv("TIDEHOP_E2E_KEEP")) {
            const fs::path kept = dir_.string() + "-kept";
            std::error_code ec;
            fs::copy(dir_, kept, fs::copy_options::recursive, ec);
            std::printf("kept the player's files in %s\n", kept.c_str());
        }
    }

    /// Waits until the analytics file reports `level` finished (won or lost); true when it was won.
    std::optional<bool> WaitForEnd(const fs::path& dataDir, int level, std::chrono::seconds limit) const {
        const std::string tag = "\"level\":\"" + std::to_string(level) + "\"";
        for (auto waited = 0ms;; waited += 200ms) {
            std::istringstream lines(ReadFile(dataDir / "analytics.jsonl"));
            for (std::string line; std::getline(lines, line);) {
                if (line.find("level_finished") != std::string::npos && line.find(tag) != std::string::npos) {
                    return line.find("\"completed\":true") != std::string::npos;
                }
            }
            if (waited >= limit) {
                break;
            }
            std::this_thread::sleep_for(200ms);
        }
        return std::nullopt;
    }

    static int Count(const fs::path& file, const std::string& part) {
        const std::string text = ReadFile(file);
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }

    template <class Done>
    static bool WaitFor(Done done, std::chrono::milliseconds limit) {
        for (auto waited = 0ms;; waited += 100ms) {
            if (done()) {
                return true;
            }
            if (waited >= limit) {
                return false;
            }
            std::this_thread::sleep_for(100ms);
        }
    }

    /// Drags for a jump until the game takes it (the log gets one more jump line), for a few tries: a
    /// slow machine may still be landing the last jump. `startTap` taps the guide page first.
    /// Afterwards waits for the landing.
    bool JumpTaken(const GameWindow& game, const fs::path& dataDir, double degrees, bool startTap,
                   std::chrono::milliseconds landing = 3500ms) const {
        // The debug line of every jump ends with the target's position.
        const std::string jumpLine = "----------------->(";
        const fs::path log = dataDir / "tidehop.log";
        const int before = Count(log, jumpLine);
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (startTap) {
                game.Tap(GameWindow::kWidth * 0.5, GameWindow::kHeight * 0.7);
                std::this_thread::sleep_for(1500ms);
            }
            game.Jump(degrees);
            if (WaitFor([&] { return Count(log, jumpLine) > before; }, 5s)) {
                std::this_thread::sleep_for(landing);
                return true;
            }
        }
        return false;
    }

    /// Taps the page's button until the next level loads (one more level start reported).
    bool NextTaken(const GameWindow& game, const fs::path& dataDir) const {
        const fs::path analytics = dataDir / "analytics.jsonl";
        const int before = Count(analytics, "level_started");
        for (int attempt = 0; attempt < 3; ++attempt) {
            game.Tap(kButtonX, kButtonY);
            if (WaitFor([&] { return Count(analytics, "level_started") > before; }, 5s)) {
                std::this_thread::sleep_for(1500ms);
                return true;
            }
        }
        return false;
    }

    /// The screenshot the middle button saved under `dataDir`, if any.
    static std::optional<fs::path> SavedScreenshot(const fs::path& dataDir) {
        for (const auto& entry : fs::recursive_directory_iterator(dataDir)) {
            if (entry.path().extension() == ".png") {
                return entry.path();
            }
        }
        return std::nullopt;
    }

    /// The middle button saves what the window shows; the picture is moved to `name` in the test's
    /// folder and the window (which a capture asks to grow) is put back to its size.
    std::optional<Picture> TakePicture(const GameWindow& game, const fs::path& dataDir,
                                       const std::string& name) const {
        game.MiddleClick(GameWindow::kWidth * 0.5, GameWindow::kHeight - 10);
        std::this_thread::sleep_for(400ms);
        game.Resize();
        for (int tries = 0; tries < 20; ++tries) {
            if (const std::optional<fs::path> shot = SavedScreenshot(dataDir)) {
                fs::rename(*shot, dir_ / name);
                return Picture::Load(dir_ / name);
            }
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

    int Screenshot(const fs::path& dataDir, const fs::path& png) const {
        PrepareChildEnvironment();
        const std::string command = std::string("'") + TIDEHOP_BINARY + "' screenshot --data-dir '" +
                                    dataDir.string() + "' --out '" + png.string() +
                                    "' --frames 40 --size 450x800 >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    th::test::TempDir temp_;
    fs::path dir_ = temp_.Path();
};

TEST_F(PlayTest, ATutorialAndLevelOneWonByMouseAreSavedAndShownAfterARelaunch) {
    const fs::path data = dir_ / "player";
    std::optional<Picture> winPage;
    std::vector<Picture> fight;
    {
        GameWindow game(data);
        ASSERT_TRUE(game.Open()) << "the game window did not appear";

        // Presses on the vibration button while the guide waits only switch it (off, then on again).
        game.Tap(60, 60);
        std::this_thread::sleep_for(500ms);
        game.Tap(60, 60);
        std::this_thread::sleep_for(500ms);

        // Tutorial: the tap starts it; left platform (+5), then the boss.
        ASSERT_TRUE(JumpTaken(game, data, -23.63, true)) << ReadFile(data / "tidehop.log");
        ASSERT_TRUE(JumpTaken(game, data, 14.04, false)) << ReadFile(data / "tidehop.log");
        const std::optional<bool> tutorial = WaitForEnd(data, 0, 90s);
        ASSERT_TRUE(tutorial.has_value()) << "the tutorial never ended\n" << ReadFile(data / "tidehop.log");
        ASSERT_TRUE(*tutorial) << "the tutorial was lost";

        // The win page comes 2 s after the end.
        std::this_thread::sleep_for(4s);
        winPage = TakePicture(game, data, "win-page.png");
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(NextTaken(game, data)) << "the page's button did not load the next level";

        // Level 1: left, right, then the boss.
        ASSERT_TRUE(JumpTaken(game, data, -23.63, false)) << ReadFile(data / "tidehop.log");
        ASSERT_TRUE(JumpTaken(game, data, 41.19, false)) << ReadFile(data / "tidehop.log");
        ASSERT_TRUE(JumpTaken(game, data, -14.04, false, 1500ms)) << ReadFile(data / "tidehop.log");
        // Pictures of the boss fight, one after the other until it ends.
        for (int i = 0; i < 12 && !WaitForEnd(data, 1, 0s); ++i) {
            if (std::optional<Picture> shot = TakePicture(game, data, "fight" + std::to_string(i) + ".png")) {
                fight.push_back(std::move(*shot));
            }
        }
        const std::optional<bool> level1 = WaitForEnd(data, 1, 90s);
        ASSERT_TRUE(level1.has_value()) << "level 1 never ended\n" << ReadFile(data / "tidehop.log");
        ASSERT_TRUE(*level1) << "level 1 was lost";
        std::this_thread::sleep_for(4s);
        ASSERT_TRUE(NextTaken(game, data)) << "the page's button did not load the next level";
        game.Key("Escape");
        EXPECT_EQ(game.Wait(20s), 0) << "Escape quits and saves";
    }

    const std::optional<long long> level = SavedInt(data / "prefs.sqlite", "CUR_LEVEL");
    const std::optional<long long> coins = SavedInt(data / "prefs.sqlite", "COIN");
    ASSERT_TRUE(level && coins);
    EXPECT_EQ(*level, 2) << "two won levels, two presses of NEXT";
    EXPECT_GE(*coins, 20) << "each win page pays its reward";

    // The boss bar (red, under the HUD) shrinks during the fight: its red share falls from picture to
    // picture, never rising (a little slack for the hit flashes and the font).
    std::vector<double> bar;
    for (const Picture& shot : fight) {
        bar.push_back(shot.Share(0.16, 0.125, 0.84, 0.16,
                                 [](int r, int g, int b) { return r > 170 && g < 100 && b < 100; }));
    }
    std::string shares;
    for (double b : bar) {
        shares += std::to_string(b) + " ";
    }
    // The bar's title carries the boss's health ("BOSS 12/12" ... "BOSS 3/12"): its light text pixels
    // change between the first and the last picture of the fight in which the bar is seen.
    std::vector<const Picture*> withBar;
    for (size_t i = 0; i < fight.size(); ++i) {
        if (bar[i] >= 0.02) {
            withBar.push_back(&fight[i]);
        }
    }
    ASSERT_GE(withBar.size(), 2u);
    EXPECT_GT(LightChange(*withBar.front(), *withBar.back(), 0.3, 0.12, 0.7, 0.165), 0.01)
        << "the boss's number on the bar did not change";
    std::erase_if(bar, [](double b) { return b < 0.02; });
    ASSERT_GE(bar.size(), 2u) << "the bar was seen in fewer than two pictures of the fight: " << shares;
    EXPECT_LT(bar.back(), bar.front() - 0.05) << "the bar did not shrink: " << shares;
    for (size_t i = 1; i < bar.size(); ++i) {
        EXPECT_LE(bar[i], bar[i - 1] + 0.02) << "the bar grew: " << shares;
    }

    // The win page as the player saw it: its white title across the middle and the yellow button.
    ASSERT_TRUE(winPage.has_value()) << "the middle button saved no screenshot";
    const Picture& page = *winPage;
    ASSERT_GT(page.width, 0);
    EXPECT_GT(
        page.Share(0.2, 0.29, 0.8, 0.34,
                   [](int r, int g, int b) {
                       return std::min({r, g, b}) > 200 && std::max({r, g, b}) - std::min({r, g, b}) < 30;
                   }),
        0.08)
        << "the page's title";
    EXPECT_GT(
        page.Share(0.3, 0.655, 0.7, 0.735, [](int r, int g, int b) { return r > 200 && g > 140 && b < 90; }),
        0.6)
        << "the yellow NEXT button";

    // Relaunched, the HUD shows the saved coins: its count differs from the same save with no coins.
    const fs::path noCoins = dir_ / "no-coins";
    fs::create_directories(noCoins);
    fs::copy_file(data / "prefs.sqlite", noCoins / "prefs.sqlite");
    ASSERT_TRUE(SetSavedInt(noCoins / "prefs.sqlite", "COIN", 0));
    ASSERT_EQ(Screenshot(data, dir_ / "saved.png"), 0);
    ASSERT_EQ(Screenshot(noCoins, dir_ / "zero.png"), 0);
    const Picture saved = Picture::Load(dir_ / "saved.png");
    const Picture zero = Picture::Load(dir_ / "zero.png");
    // The coin count is at the right of the HUD bar along the top; the rest of the picture is the same.
    EXPECT_GT(Difference(saved, zero, 0.8, 0.015, 0.97, 0.09), 3.0) << "the coin count did not change";
    EXPECT_LT(Difference(saved, zero, 0.0, 0.2, 1.0, 1.0), 0.5) << "only the count may differ";
}

// Idle on the tutorial, the hand acts out the aim and drives the real arrow: the pixels along the
// hand's path and the arrow's change from picture to picture, far more than the rest of the picture.
TEST_F(PlayTest, IdleOnTheTutorialTheHandMovesTheAimArrow) {
    const fs::path data = dir_ / "idle";
    GameWindow game(data);
    ASSERT_TRUE(game.Open()) << "the game window did not appear";
    std::vector<Picture> shots;
    for (int i = 0; i < 6; ++i) {
        if (std::optional<Picture> shot = TakePicture(game, data, "idle" + std::to_string(i) + ".png")) {
            shots.push_back(std::move(*shot));
        }
        std::this_thread::sleep_for(150ms);
    }
    ASSERT_GE(shots.size(), 4u);
    double path = 0.0, elsewhere = 0.0;
    for (size_t i = 1; i < shots.size(); ++i) {
        ASSERT_EQ(shots[i].width, shots[0].width);
        ASSERT_EQ(shots[i].height, shots[0].height);
        // The hand pulls down from the lower middle and swings there; the arrow points from the carrier.
        path = std::max(path, LightChange(shots[i - 1], shots[i], 0.2, 0.5, 0.8, 0.92));
        elsewhere = std::max(elsewhere, LightChange(shots[i - 1], shots[i], 0.0, 0.2, 1.0, 0.42));
    }
    EXPECT_GT(path, 0.01) << "nothing moved along the hand's path";
    EXPECT_GT(path, 3.0 * elsewhere) << "the hand's path changed no more than the rest of the picture";
    game.Key("Escape");
    EXPECT_EQ(game.Wait(20s), 0);
}

// The window renders at 60 frames a second without vsync (Xvfb has none) and sleeps between frames:
// the log says how many frames each ten seconds had, and the game sleeps between frames.
TEST_F(PlayTest, TheWindowRendersSixtyFramesASecondAndSleepsBetweenThem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer build draws too slowly to keep 60 fps";
#endif
    const fs::path data = dir_ / "rate";
    GameWindow game(data);
    ASSERT_TRUE(game.Open()) << "the game window did not appear";
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds(game.Pid());
    std::this_thread::sleep_for(11500ms);
    const double cpuEnd = CpuSeconds(game.Pid());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    game.Key("Escape");
    EXPECT_EQ(game.Wait(20s), 0);

    std::istringstream log(ReadFile(data / "tidehop.log"));
    int spans = 0;
    for (std::string line; std::getline(log, line);) {
        long long frames = 0;
        double seconds = 0.0, fps = 0.0;
        const size_t at = line.find("window: ");
        if (at == std::string::npos ||
            std::sscanf(line.c_str() + at, "window: %lld frames in %lf s, %lf fps", &frames, &seconds,
                        &fps) != 3 ||
            seconds < 9.5) {
            continue;
        }
        ++spans;
        EXPECT_GE(fps, 55.0) << line;
        EXPECT_LE(fps, 61.0) << line;
    }
    EXPECT_GE(spans, 1) << "no ten-second rate in the log\n" << ReadFile(data / "tidehop.log");
    // Xvfb draws with Mesa's software rasteriser: the window asks it for threads by its size.
    EXPECT_NE(ReadFile(data / "tidehop.log").find("window: drawn by a software rasteriser on "),
              std::string::npos)
        << ReadFile(data / "tidehop.log");
    ASSERT_GE(cpuStart, 0.0);
    // 60 frames a second take 0.9 to 1.1 cores, edge smoothing and shadows included, the software
    // rasteriser's four threads counted; the same build moves across that range with what else the
    // machine runs. With a thread per processor (15) it took 1.2 to 1.45, an uncapped loop 3.5, a
    // smoothing pass of filtered reads over the whole view 2.0.
    const double cores = (cpuEnd - cpuStart) / wall;
    double load = -1.0;
    std::istringstream(ReadFile("/proc/loadavg")) >> load;
    // The figure goes into the output whether or not it passes: it varies with the machine's load.
    std::printf("cores used while playing: %.2f (load average %.1f)\n", cores, load);
    RecordProperty("cores", std::to_string(cores));
    EXPECT_LE(cores, 1.25) << "cores used while playing";
}

}  // namespace
