/*
 * Runs the game's command line on shipped and deliberately damaged level files and checks what
 * comes back: exit code, standard output and standard error. RunLevel and RunWith turn arguments
 * into an AppRun, and Parse turns its output into the JSON report that the tests pick apart. Tests
 * that need a broken level take a shipped one, change it through EditedLevel and Child, and run
 * the copy from the fixture's temporary folder. Exit code 0 means the level was played, whether
 * won, lost or left unfinished; 2 means the input was refused. One test skips the command line and
 * checks the drag geometry of PlaytestDriver directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "AppRunner.h"
#include "app/App.h"
#include "app/PlaytestDriver.h"
#include "support/TempDir.h"

namespace app {
namespace {

const std::string kAssets = TIDEHOP_TEST_ASSETS_DIR;

using testing::AppRun;
using testing::RunWith;

AppRun RunLevel(const std::string& level, const std::string& route, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {
        "run", kAssets + "/levels/" + level, "--route", route, "--json", "--assets", kAssets};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunWith(args);
}

// The last argument turns exceptions off: text that is not JSON gives a discarded value, for which
// is_object() is false. Check the exit code or is_object() before reading keys from the result.
nlohmann::json Parse(const AppRun& r) {
    return nlohmann::json::parse(r.out, nullptr, false);
}

class RunCommandTest : public ::testing::Test {
protected:
    /// A copy of a shipped level with `edit` applied, written into the test's folder.
    std::string EditedLevel(const std::string& level, const std::function<void(nlohmann::json&)>& edit) {
        std::ifstream in(kAssets + "/levels/" + level);
        // Unlike Parse, this throws on bad input, so a missing or broken shipped level ends the
        // test here rather than giving an odd result later.
        nlohmann::json doc = nlohmann::json::parse(in);
        edit(doc);
        const std::string file = (dir / level).string();
        // The stream is a temporary that is destroyed at the semicolon, so the file is flushed and
        // closed before the program opens it. A second edit of the same level in one test
        // overwrites the first copy.
        std::ofstream(file) << doc.dump(1);
        return file;
    }

    // Must stay declared before `dir`: members are initialised in declaration order, and `dir`
    // takes its path from this one.
    th::test::TempDir temp;
    std::filesystem::path dir = temp.Path();
};

// Returns a reference into the document, so assigning through it edits the level itself. Only
// direct children are searched and the first match wins; an unknown name throws, so a renamed
// platform cannot turn an edit into a silent no-op.
nlohmann::json& Child(nlohmann::json& node, const std::string& name) {
    for (nlohmann::json& c : node["children"]) {
        if (c["name"] == name) {
            return c;
        }
    }
    throw std::runtime_error("no child " + name);
}

TEST(PlaytestDriverTest, DragHeadingMatchesTheArrowConvention) {
    // The arrow's heading for a drag (dx, dy) is atan2(-dx, -dy): down aims forward, left aims to +x.
    const struct {
        float angle;
        glm::vec2 drag;
    } cases[] = {{0.0f, {0.0f, -100.0f}},
                 {90.0f, {-100.0f, 0.0f}},
                 {-90.0f, {100.0f, 0.0f}},
                 {180.0f, {0.0f, 100.0f}},
                 {45.0f, {-70.7107f, -70.7107f}}};
    for (const auto& c : cases) {
        // For 45 degrees and a length of 100, both parts are -100 * 0.707107 = -70.7107.
        const glm::vec2 d = PlaytestDriver::DragFor(c.angle, 100.0f);
        EXPECT_NEAR(d.x, c.drag.x, 1e-3) << c.angle;
        EXPECT_NEAR(d.y, c.drag.y, 1e-3) << c.angle;
        // atan2 ignores the length, so this checks the heading on its own by turning the drag back
        // into the angle it was made from.
        EXPECT_NEAR(glm::degrees(std::atan2(-d.x, -d.y)), c.angle, 1e-3);
    }
}

TEST(ShippedAssetsTest, EveryDesignerFileLoads) {
    std::vector<std::string> args = {"validate", kAssets + "/scene.json"};
    for (const char* folder : {"/levels", "/templates"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets + folder)) {
            if (entry.path().extension() == ".json") {
                args.push_back(entry.path().string());
            }
        }
    }
    args.insert(args.end(), {"--assets", kAssets});
    // Four entries are not found files: the command, the scene, --assets and its value. More than
    // 10 therefore means at least seven files were collected, so the test cannot pass on nearly
    // empty folders.
    ASSERT_GT(args.size(), 10u);
    const AppRun r = RunWith(args);
    EXPECT_EQ(r.code, 0) << r.err;
}

struct LevelCase {
    const char* level;
    // One neighbour index per jump, each counted on the platform the crowd stands on: in level1,
    // "0,1,0" goes from Start to P1A, then P2B, then BossPlatform.
    const char* route;
    const char* result;
    const char* loss;      ///< why an "Over" was lost; null otherwise
    int crowd;             ///< soldiers left at the end
    const char* landings;  ///< platform:crowd per landing; "kept": the platform never released the crowd
    bool coins;            ///< the route picks up a diamond
};

TEST_F(RunCommandTest, EachLevelReachesItsDesignedResult) {
    const LevelCase cases[] = {
        {"guide.json", "0,0", "Pass", nullptr, 5, "Start:10 P1A:15 BossPlatform:5kept", false},
        {"guide.json", "1,0", "Over", "the boss won", 0, "Start:10 P1B:2 BossPlatform:0kept", false},
        {"level1.json", "0,1,0", "Pass", nullptr, 8, "Start:10 P1A:20 P2B:20 BossPlatform:8kept", true},
        {"level1.json", "0,0,0", "Over", "the boss won", 0, "Start:10 P1A:20 P2A:8 BossPlatform:0kept",
         false},
        {"level2.json", "1,1,0", "Pass", nullptr, 4, "Start:15 P1B:30 P2B:24 BossPlatform:4kept", false},
        {"level2.json", "0,0,0", "Over", "the boss won", 0, "Start:15 P1A:7 P2A:7 BossPlatform:0kept", true},
        // The jump from P3A to the boss crosses the bonus pin meter; the default tap wins 40.
        {"level3.json", "0,0,0,0", "Pass", nullptr, 44, "Start:10 P1A:20 P2A:14 P3A:28 BossPlatform:44kept",
         false},
        {"level3.json", "1", "Over", "sunk", 30, "Start:10 P1B:30kept", false},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " --route " + c.route);
        const AppRun r = RunLevel(c.level, c.route);
        // A lost level also exits with 0, since losing is a result and not an error. ASSERT leaves
        // the whole test, so the cases after a failing one are not run.
        ASSERT_EQ(r.code, 0) << r.err;
        const nlohmann::json report = Parse(r);
        ASSERT_TRUE(report.is_object()) << r.out;
        EXPECT_EQ(report["result"], c.result);
        // The case split is needed because a JSON string cannot be built from a null char pointer;
        // a default-constructed value is JSON null, which is what the report holds when nothing
        // was lost.
        EXPECT_EQ(report["loss"], c.loss ? nlohmann::json(c.loss) : nlohmann::json());
        EXPECT_EQ(report["crowd"], c.crowd);
        std::string landings;
        for (const nlohmann::json& l : report["landings"]) {
            // Flattens the landings into one string to compare at once. For level3 with route "1",
            // a released landing of 10 on Start and an unreleased one of 30 on P1B give "Start:10
            // P1B:30kept".
            landings += (landings.empty() ? "" : " ") + l["platform"].get<std::string>() + ":" +
                        std::to_string(l["crowd"].get<int>()) + (l["released"].get<bool>() ? "" : "kept");
        }
        EXPECT_EQ(landings, c.landings);
        // Only whether coins were gained is compared, so the value of a diamond can change without
        // touching the table.
        EXPECT_EQ(report["coins"].get<int>() > 0, c.coins);
        EXPECT_GT(report["seconds"].get<double>(), 0.0);
        // The level manager reported the start and the game loop the end, once each.
        ASSERT_EQ(report["analytics"].size(), 2u) << report["analytics"].dump();
        EXPECT_EQ(report["analytics"][0]["event"], "level_started");
        EXPECT_EQ(report["analytics"][1]["completed"], std::string(c.result) == "Pass");
    }
}

TEST_F(RunCommandTest, TheSameRunTwiceGivesTheSameJson) {
    const AppRun first = RunLevel("level3.json", "0,0,0,0", {"--seed", "7"});
    const AppRun second = RunLevel("level3.json", "0,0,0,0", {"--seed", "7"});
    ASSERT_EQ(first.code, 0) << first.err;
    // Compares the raw text, so key order and number formatting must repeat as well as the values.
    EXPECT_EQ(first.out, second.out);
    const nlohmann::json report = Parse(first);
    const std::vector<std::string> keys = {"result",      "loss",  "seconds",  "frames",
                                           "start_crowd", "crowd", "landings", "boss_hp",
                                           "pin_bonus",   "coins", "analytics"};
    std::vector<std::string> seen;
    for (auto it = report.begin(); it != report.end(); ++it) {
        seen.push_back(it.key());
    }
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> expected = keys;
    std::sort(expected.begin(), expected.end());
    // Both lists are sorted, so only the set of keys counts. Adding a key to the report or
    // dropping one fails here, and the list above has to change with it.
    EXPECT_EQ(seen, expected);
}

TEST_F(RunCommandTest, ARouteThatEndsEarlyGivesNoneAfterThirtyIdleSeconds) {
    const AppRun r = RunLevel("level1.json", "0");
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json report = Parse(r);
    EXPECT_EQ(report["result"], "None");
    // The single jump gives two landings, because the start platform counts as the first.
    EXPECT_EQ(report["landings"].size(), 2u);
    EXPECT_EQ(report["landings"][1]["released"], true);
    EXPECT_EQ(report["crowd"], 20);  // the Multiply 2 gate doubled the crowd of 10
    // The boss is never reached, so its hp is still whole. It agrees with the winning route of
    // this level, where 20 soldiers arrive and 20 - 12 = 8 are left.
    EXPECT_EQ(report["boss_hp"], 12);
    // Only the start event is there: a run without a result sends no end event.
    EXPECT_EQ(report["analytics"].size(), 1u);
}

TEST_F(RunCommandTest, IdleSecondsHoldTheFirstAimThatLong) {
    const AppRun eager = RunLevel("guide.json", "0,0");
    const AppRun idle = RunLevel("guide.json", "0,0", {"--idle-seconds", "5"});
    ASSERT_EQ(idle.code, 0) << idle.err;
    const nlohmann::json a = Parse(eager);
    const nlohmann::json b = Parse(idle);
    EXPECT_EQ(b["result"], a["result"]) << "waiting changes when, not what";
    // The route is the same in both runs, so the wait should account for the whole difference; the
    // 0.2 leaves a little slack around the five seconds.
    EXPECT_NEAR(b["seconds"].get<double>() - a["seconds"].get<double>(), 5.0, 0.2);
}

TEST_F(RunCommandTest, ThePinMeterIsTappedWhenAskedAndItsBonusReported) {
    struct {
        const char* tapFrames;
        int bonus;  // the zone under the pin at that frame
    } cases[] = {{"30", 40}, {"5", 50}};
    for (const auto& c : cases) {
        const AppRun r = RunLevel("level3.json", "0,0,0,0", {"--pin-tap-frames", c.tapFrames});
        ASSERT_EQ(r.code, 0) << r.err;
        const nlohmann::json report = Parse(r);
        // Compared with a one-element array, so a bonus that is missing or given twice fails as
        // well.
        EXPECT_EQ(report["pin_bonus"], nlohmann::json::array({c.bonus})) << c.tapFrames;
        // The boss fight leaves 4 soldiers besides the bonus: a tap at frame 30 ends with 4 + 40 =
        // 44, one at frame 5 with 4 + 50 = 54.
        EXPECT_EQ(report["crowd"], 4 + c.bonus);
    }
    const AppRun noMeter = RunLevel("level1.json", "0,1,0");
    // A level without a meter reports an empty array, not null and not a missing key.
    EXPECT_EQ(Parse(noMeter)["pin_bonus"], nlohmann::json::array());
}

TEST_F(RunCommandTest, WithoutJsonASummaryIsPrinted) {
    const AppRun r = RunWith({"run", kAssets + "/levels/guide.json", "--route", "0,0", "--assets", kAssets});
    ASSERT_EQ(r.code, 0) << r.err;
    // rfind with position 0 can match only at the very start, so this is a "starts with" test. The
    // seconds that follow are left out of the comparison.
    EXPECT_EQ(r.out.rfind("result: Pass after ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("crowd: 10 at the start, 5 at the end\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  2. P1A: released 15\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  3. BossPlatform: kept the crowd (5 at the end)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("boss hp: 0; coins gained: 0\n"), std::string::npos) << r.out;
}

TEST_F(RunCommandTest, WithoutADataDirNothingIsWrittenToThePlayersFolder) {
    const std::filesystem::path home = dir / "xdg";
    std::filesystem::create_directories(home);
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv call below may invalidate the pointer that getenv
    // returned.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    const AppRun r = RunLevel("guide.json", "0,0");
    // The variable is restored before the first ASSERT, which could leave the test early and let
    // later tests run with the temporary folder. An unset variable is unset again rather than set
    // to an empty string.
    if (old) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(home));

    // The counterpart: given a folder, the same run does write its analytics there, so the empty
    // folder above is not just a run that had nothing to write.
    const AppRun withDir = RunLevel("guide.json", "0,0", {"--data-dir", (dir / "data").string()});
    ASSERT_EQ(withDir.code, 0) << withDir.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "analytics.jsonl"));
}

struct BadInput {
    std::string name;
    std::function<void(nlohmann::json&)> edit;
    std::string expected;  ///< part of the line on stderr after the file name
};

TEST_F(RunCommandTest, ALevelThatDoesNotLoadExitsTwoWithEveryProblem) {
    const std::vector<BadInput> cases = {
        // The shipped levels are made of template instances: a problem is reported where it was written.
        {"unknown component",
         [](nlohmann::json& l) {
             // Adds a child node "Mast" with one component of type "Sail". Start is child 0 of the
             // level, and Mast and Sail are each first in their lists, which gives the indices in
             // the expected path.
             Child(l, "Start")["children"] = {{{"name", "Mast"}, {"components", {{{"type", "Sail"}}}}}};
         },
         ": /children/0/children/0/components/0/type: unknown component 'Sail'"},
        {"unknown field",
         [](nlohmann::json& l) { Child(l, "Start")["overrides"][""]["Platform"]["capacity"] = 5; },
         ": /children/0/overrides//Platform/capacity: component Platform has no field 'capacity'"},
        {"dangling neighbour",
         [](nlohmann::json& l) {
             // Start already lists two neighbours, so the added one is reported at index 2.
             Child(l, "Start")["overrides"][""]["Platform"]["_platforms"].push_back("@P9Z");
         },
         ": /children/0/overrides//Platform/_platforms/2: reference '@P9Z' names no node"},
        {"non-positive capacity",
         [](nlohmann::json& l) { Child(l, "P1A")["overrides"][""]["Platform"]["maxVolume"] = 0; },
         ": /children/1/overrides//Platform/maxVolume"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = EditedLevel("guide.json", c.edit);
        const AppRun r = RunWith({"run", file, "--route", "0,0", "--json", "--assets", kAssets});
        EXPECT_EQ(r.code, 2);
        // Even with --json, a refused level prints nothing on standard output, so a script never
        // reads half a report.
        EXPECT_TRUE(r.out.empty()) << r.out;
        // The file name is joined to the expected text, which checks that the path into the
        // document follows it directly.
        EXPECT_NE(r.err.find(file + c.expected), std::string::npos) << r.err;
    }
    // Two problems in one file: both are reported.
    const std::string both = EditedLevel("guide.json", [](nlohmann::json& l) {
        Child(l, "Start")["children"] = {{{"name", "Mast"}, {"components", {{{"type", "Sail"}}}}}};
        Child(l, "P1A")["overrides"][""]["Platform"]["maxVolume"] = -3;
    });
    const AppRun r = RunWith({"run", both, "--route", "0", "--assets", kAssets});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("unknown component 'Sail'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/children/1/overrides//Platform/maxVolume"), std::string::npos) << r.err;
}

TEST_F(RunCommandTest, NumbersThatAreNotFiniteAreRefused) {
    // JSON has no NaN; a hand-edited one, or a number too large for a double, is refused as a whole.
    std::ifstream in(kAssets + "/levels/guide.json");
    // The level is edited as text because EditedLevel cannot write these values: the JSON library
    // dumps a number that is not finite as null.
    std::stringstream text;
    text << in.rdbuf();
    const std::string original = text.str();
    const struct {
        std::string from;
        std::string to;
    } cases[] = {{"\"maxVolume\": 20", "\"maxVolume\": NaN"},
                 {"\"position\": [0, 2, 0]", "\"position\": [0, 1e999, 0]"}};
    for (const auto& c : cases) {
        std::string edited = original;
        const size_t at = edited.find(c.from);
        // The search needs the exact spelling and spacing of the shipped file. Without this check,
        // a reformatted level would fail on the replace instead of naming the text that was not
        // found.
        ASSERT_NE(at, std::string::npos) << c.from;
        edited.replace(at, c.from.size(), c.to);
        const std::string file = (dir / "level.json").string();
        std::ofstream(file) << edited;
        const AppRun r = RunWith({"run", file, "--route", "0,0", "--assets", kAssets});
        EXPECT_EQ(r.code, 2) << c.to;
        // The path is the bare root "/", since the text never became a document with places to
        // point to.
        EXPECT_NE(r.err.find(file + ": /: invalid JSON"), std::string::npos) << r.err;
    }
}

TEST_F(RunCommandTest, BadArgumentsExitTwoWithTheReason) {
    const std::string guide = kAssets + "/levels/guide.json";
    const std::string bare = (dir / "bare_scene.json").string();
    std::ofstream(bare) << R"({"nodes": [{"name": "LevelRoot"}]})";
    // Each entry is a full command line with a fragment of the message it must cause. The last two
    // have well-formed arguments and fail later, so they also pass --assets: 5 is a whole number,
    // but Start has only neighbours 0 and 1, and the bare scene has nothing to load a level with.
    const struct {
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {{"run", "--route", "0"}, "expected one level file"},
        {{"run", guide}, "--route I,J,... is required"},
        {{"run", guide, "--route", "0,x"}, "--route must be whole numbers"},
        {{"run", guide, "--route", "0,"}, "--route must be whole numbers"},
        {{"run", guide, "--route", "-1"}, "--route must be whole numbers"},
        {{"run", guide, "--route", "0", "--seed", "abc"}, "--seed must be a whole number"},
        {{"run", guide, "--route", "0", "--max-seconds", "0"}, "--max-seconds must be a number"},
        {{"run", guide, "--route", "0", "--max-seconds", "nan"}, "--max-seconds must be a number"},
        {{"run", guide, "--route", "0", "--idle-seconds", "-1"}, "--idle-seconds must be a number"},
        {{"run", (dir / "missing.json").string(), "--route", "0"}, "cannot read the file"},
        {{"run", guide, "--route", "5", "--assets", kAssets}, "platform 'Start' has 2 neighbours"},
        {{"run", guide, "--route", "0", "--scene", bare, "--assets", kAssets},
         "bare_scene.json: /nodes: no LevelManager component to load the level with"},
    };
    for (const auto& c : cases) {
        const AppRun r = RunWith(c.args);
        EXPECT_EQ(r.code, 2) << c.expected;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    }
}

TEST_F(RunCommandTest, ANeighbourWithoutAWindowIsARouteProblemNotANaNDrag) {
    // P1A moved within its own radius of the start platform: its window bounds are not numbers.
    const std::string file = EditedLevel("guide.json", [](nlohmann::json& l) {
        // The first 0 of the route picks P1A, so the very first jump meets the neighbour that
        // cannot be aimed at.
        Child(l, "P1A")["position"] = {1, 2, 1};
    });
    const AppRun r = RunWith({"run", file, "--route", "0,0", "--assets", kAssets});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("neighbour 0 of platform 'Start' has no angle window"), std::string::npos) << r.err;
}

TEST_F(RunCommandTest, ALevelTheLevelManagerRefusesExitsTwo) {
    // Valid designer data, but no LevelItem at the root: the level manager logs and builds nothing.
    const std::string file =
        EditedLevel("guide.json", [](nlohmann::json& l) { l["components"] = nlohmann::json::array(); });
    const AppRun r = RunWith({"run", file, "--route", "0", "--assets", kAssets});
    EXPECT_EQ(r.code, 2);
    // Both messages must reach standard error: the cause, and the conclusion that the level did
    // not load.
    EXPECT_NE(r.err.find("has no LevelItem at its root"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("did not load"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace app
