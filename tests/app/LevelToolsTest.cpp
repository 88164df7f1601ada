/*
 * Runs the `solve` and `autoplay` commands on the shipped levels and checks their exit codes,
 * text, JSON reports and saved progress. Each command goes through `RunWith`, which hands back the
 * code, standard output and standard error that the assertions read. The fixture gives each test
 * its own directory for altered levels and player data. A separate test skips the commands, loads
 * one level with `LevelPlaytest` and compares the rules read from it with expected values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "AppRunner.h"
#include "ShippedLevels.h"
#include "app/AppServices.h"
#include "app/LevelPlaytest.h"
#include "engine/platform/SqlitePrefs.h"

namespace app {
namespace {

using testing::AppRun;
using testing::RunWith;

const std::string kAssets = TIDEHOP_TEST_ASSETS_DIR;

std::vector<std::string> LevelsInPlayOrder() {
    return testing::LevelsInPlayOrder(kAssets);
}

class LevelToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name together keep tests running in parallel processes out of
        // each other's directory.
        dir = std::filesystem::temp_directory_path() /
              ((std::string("tidehop-tools-") + std::to_string(::getpid()) + "-") +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Process ids get reused, so a run that ended before `TearDown` may have left this
        // directory behind; old player data in it would change where `autoplay` starts.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(LevelToolsTest, EveryShippedLevelIsWonSomeWayLostSomeWayFromTheFourthOnAndPlaysAsTheRulesSay) {
    const std::vector<std::string> order = LevelsInPlayOrder();
    ASSERT_GE(order.size(), 4u);
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        const AppRun r =
            RunWith({"solve", kAssets + "/" + order[i], "--json", "--jobs", "4", "--assets", kAssets});
        // Stops the whole test at the first level that fails, before `parse` could throw on output
        // that is not JSON.
        ASSERT_EQ(r.code, 0) << r.err;
        const nlohmann::json report = nlohmann::json::parse(r.out);
        EXPECT_GE(report["wins"].get<int>(), 1);
        // Regular levels are counted from the tutorial's successor: the fourth regular level is index 4.
        if (i >= 4) {
            EXPECT_GE(report["losses"].get<int>(), 1);
        }
        EXPECT_FALSE(report["truncated"].get<bool>());
        for (const nlohmann::json& route : report["routes"]) {
            EXPECT_TRUE(route["disagreements"].empty()) << route.dump();
        }
    }
}

TEST_F(LevelToolsTest, SolvePrintsEveryRouteWithItsPredictionAndExitsOneWithoutAWin) {
    const AppRun text =
        RunWith({"solve", kAssets + "/levels/guide.json", "--jobs", "2", "--assets", kAssets});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("route 0,0: Pass, crowd 5, coins 0; rules: Pass, crowd 5, coins 0"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("(the boss won)"), std::string::npos) << text.out;

    // The tutorial with a boss no crowd can beat.
    std::ifstream in(kAssets + "/levels/guide.json");
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string level((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every `"hp"` number in the file is replaced, whatever its value: both `"hp": 5` and
    // `"hp":12.5` become `"hp": 1000`.
    level = std::regex_replace(level, std::regex("\"hp\": *[0-9.]+"), "\"hp\": 1000");
    // `regex_replace` returns the text unchanged when nothing matches, so this catches a level
    // file whose format the pattern no longer fits.
    ASSERT_NE(level.find("\"hp\": 1000"), std::string::npos);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before `solve` opens it.
    std::ofstream(dir / "hopeless.json") << level;
    const AppRun hopeless =
        RunWith({"solve", (dir / "hopeless.json").string(), "--json", "--jobs", "2", "--assets", kAssets});
    // Code 1 means the level was solved but has no win, as distinct from 2 for bad arguments. The
    // report still goes to standard output, so it can be parsed below.
    EXPECT_EQ(hopeless.code, 1) << hopeless.err;
    EXPECT_NE(hopeless.err.find("no route wins"), std::string::npos) << hopeless.err;
    const nlohmann::json report = nlohmann::json::parse(hopeless.out);
    EXPECT_EQ(report["wins"], 0);
    for (const nlohmann::json& route : report["routes"]) {
        EXPECT_EQ(route["played"]["loss"], "the boss won");
        EXPECT_TRUE(route["disagreements"].empty()) << route.dump();
    }
}

TEST_F(LevelToolsTest, SolveRefusesBadArguments) {
    EXPECT_EQ(RunWith({"solve"}).code, 2);
    EXPECT_EQ(RunWith({"solve", kAssets + "/levels/guide.json", "--jobs", "0", "--assets", kAssets}).code, 2);
    const AppRun missing = RunWith({"solve", (dir / "none.json").string(), "--assets", kAssets});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("none.json"), std::string::npos) << missing.err;
}

TEST_F(LevelToolsTest, AutoplayFromAFreshDataDirPlaysTheWholeSetAndSavesTheProgress) {
    const size_t levels = LevelsInPlayOrder().size();
    const AppRun r = RunWith({"autoplay", "--data-dir", (dir / "data").string(), "--assets", kAssets});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // One line per level, each a win, then the saved progress.
    const std::regex line(
        "level ([0-9]+) \\([^)]*\\): route [0-9,]+( pin zones [0-9,]+)?: Pass, crowd [0-9]+ "
        "\\(the rules said [0-9]+\\), coins ([0-9]+)");
    int64_t coins = 0;
    size_t lines = 0;
    // Group 1 is the level number and group 3 the coins; group 2 is the optional pin zones part.
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), line), end; it != end; ++it) {
        // Levels are numbered from 0 in play order, so a line that is missing or not a win shifts
        // the count against the later numbers.
        EXPECT_EQ(std::stoul((*it)[1]), lines) << r.out;
        coins += std::stoll((*it)[3]);
        ++lines;
    }
    EXPECT_EQ(lines, levels) << r.out;
    th::SqlitePrefs prefs(dir / "data" / "prefs.sqlite");
    // After levels 0 to n-1 the saved index is n. The default of -1 makes a missing key fail,
    // since neither expected value is negative.
    EXPECT_EQ(prefs.GetInt("CUR_LEVEL", -1), static_cast<int32_t>(levels));
    EXPECT_EQ(prefs.GetInt("COIN", -1), coins);
    EXPECT_GT(coins, 0);
    EXPECT_NE(
        r.out.find("saved progress: level " + std::to_string(levels) + ", coins " + std::to_string(coins)),
        std::string::npos)
        << r.out;

    // From there on it goes on where it stopped: the next level is the set's first regular level again.
    const AppRun more =
        RunWith({"autoplay", "--levels", "1", "--data-dir", (dir / "data").string(), "--assets", kAssets});
    ASSERT_EQ(more.code, 0) << more.out << more.err;
    // `rfind` with position 0 matches only at the start of the output. The closing " (" stops
    // "level 12" from also accepting "level 120".
    EXPECT_EQ(more.out.rfind("level " + std::to_string(levels) + " (", 0), 0u) << more.out;
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST(LevelRulesReadTest, AShippedLevelIsReadAsItsDesignerWroteIt) {
    RegisterAllComponents();
    AppServices services(std::nullopt, AppServices::Default::MemoryOnly);
    LevelPlaytest playtest(kAssets);
    std::vector<std::string> errors;
    ASSERT_TRUE(playtest.Load(kAssets + "/scene.json", kAssets + "/levels/level3.json", errors))
        << (errors.empty() ? "" : errors.front());
    const std::optional<game::LevelRules> rules = playtest.ReadRules(errors);
    ASSERT_TRUE(rules.has_value());
    // The streamed message is evaluated only on failure, so `front()` is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // `start` must be checked before the cast below, where a negative index would become a huge
    // one.
    ASSERT_GE(rules->start, 0);
    EXPECT_EQ(rules->platforms[static_cast<size_t>(rules->start)].name, "Start");
    EXPECT_EQ(rules->startCrowd, 10);
    EXPECT_EQ(rules->bossHp, 24.0f);
    ASSERT_EQ(rules->pinTriggers.size(), 1u);
    ASSERT_TRUE(rules->pinMeter.has_value());
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(rules->pinMeter->bonus, (std::array<int32_t, 4>{10, 20, 50, 40}));

    // `EXPECT_GE` does not stop the test, so an unknown name is reported and then falls back to
    // platform 0 instead of indexing with a negative number.
    const auto at = [&](const std::string& name) -> const game::LevelRules::Platform& {
        const int i = rules->Find(name);
        EXPECT_GE(i, 0) << name;
        return rules->platforms[static_cast<size_t>(std::max(i, 0))];
    };
    EXPECT_EQ(at("P1B").maxVolume, 20);
    ASSERT_TRUE(at("P1B").gate.has_value());
    EXPECT_EQ(at("P1B").gate->type, game::MultipleType::Multiply);
    EXPECT_EQ(at("P1B").gate->value, 3);
    EXPECT_TRUE(at("P2A").hasEnemyGroup);
    EXPECT_EQ(at("P2A").enemies, 6);
    EXPECT_EQ(at("P3B").diamondCoins, 12);
    EXPECT_FALSE(at("P3B").gate.has_value());
    EXPECT_TRUE(at("BossPlatform").isBoss);
    const std::vector<int> next = {rules->Find("P3A"), rules->Find("P3B")};
    // Neighbours are platform indices and the vectors compare in order, so P3A has to come before
    // P3B.
    EXPECT_EQ(at("P2A").neighbours, next);
    // Only the jump from P3A to the boss crosses the pin trigger.
    const int boss = rules->Find("BossPlatform");
    EXPECT_TRUE(rules->JumpCrosses(rules->Find("P3A"), boss, rules->pinTriggers[0]));
    EXPECT_FALSE(rules->JumpCrosses(rules->Find("P3B"), boss, rules->pinTriggers[0]));
}

}  // namespace
}  // namespace app
