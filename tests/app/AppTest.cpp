/*
 * Runs the command line inside the test process and checks its exit code, its two output streams
 * and the files it leaves. The cases that need input write small JSON files into the fixture's
 * temporary directory and pass their paths as arguments. Success is exit code 0 with the result on
 * the output stream; bad input is 2 with the reason on the error stream. The last test calls the
 * parser directly and needs no files.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppRunner.h"
#include "app/App.h"
#include "app/CommandLine.h"
#include "support/TempDir.h"

namespace app {
namespace {

using testing::AppRun;
using testing::RunWith;

class AppTest : public ::testing::Test {
protected:
    th::test::TempDir temp;
    // Members are initialised in the order they are declared, so temp must stay above this line,
    // which reads its path.
    std::filesystem::path dir = temp.Path();
};

TEST_F(AppTest, HelpListsTheCommands) {
    const AppRun r = RunWith({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("tidehop scene FILE"), std::string::npos);
}

TEST_F(AppTest, SceneCommandRunsFramesHeadless) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the run reads it.
    std::ofstream(dir / "scene.json") << R"({"nodes": [{"name": "LevelRoot", "children": [{"name": "A"}]}]})";
    const AppRun r = RunWith(
        {"scene", (dir / "scene.json").string(), "--frames", "90", "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    // 90 frames at 60 per second make 1.5 game seconds, and the two nodes are LevelRoot and its
    // child A.
    EXPECT_NE(r.out.find("90 frames, 1.5 game seconds, 2 nodes"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "prefs.sqlite"));
}

TEST_F(AppTest, ValidateReportsEveryProblemOfEveryFile) {
    std::ofstream(dir / "good.json") << R"({"name": "A"})";
    std::ofstream(dir / "scene.json") << R"({"nodes": [{"name": "A", "layer": "NoLayer"}]})";
    // Two faults in one file, one at the root and one in a child, show that checking goes on after
    // the first. The rotation has two numbers where three are expected.
    std::ofstream(dir / "bad.json") << R"({"name": 3, "children": [{"rotation": [0, 0]}]})";
    const AppRun r = RunWith({"validate", (dir / "good.json").string(), (dir / "scene.json").string(),
                              (dir / "bad.json").string()});
    // One good file does not rescue the run: any bad one makes the exit code 2, while the good one
    // is still reported as ok.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("good.json: ok"), std::string::npos);
    EXPECT_NE(r.err.find("scene.json: /nodes/0/layer: no layer named 'NoLayer'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("bad.json: /name: expected a string, got an integer"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("bad.json: /children/0/rotation: expected an array of 3 numbers"),
              std::string::npos);
}

struct BadArgs {
    std::vector<std::string> args;
    const char* expected;
};

TEST_F(AppTest, BadArgumentsAndFilesExitTwoWithTheReason) {
    std::ofstream(dir / "bad.json")
        << R"({"nodes": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})";
    // The test never creates x.json, so the --frames cases must report the option itself and not a
    // missing file. Only the last case needs a real file, since its fault lies in the content.
    const std::vector<BadArgs> cases = {
        {{"scene"}, "expected one scene file"},
        {{"scene", "x.json", "--frames", "-3"}, "--frames must be a whole number"},
        {{"scene", "x.json", "--frames"}, "option --frames needs a value"},
        {{"fly"}, "unknown command 'fly'"},
        {{"--colour"}, "unknown option --colour"},
        {{"scene", (dir / "bad.json").string(), "--data-dir", (dir / "data").string()},
         "/nodes/0/components/0/type: unknown component 'NoSuchThing'"},
    };
    for (const BadArgs& c : cases) {
        const AppRun r = RunWith(c.args);
        EXPECT_EQ(r.code, 2) << c.expected;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    }
}

TEST(CommandLineTest, ParsesCommandPositionalsAndOptions) {
    std::string error;
    // Covers the three option forms: value as the next argument, flag without a value, and value
    // joined by an equals sign. The flag must not swallow the --seed=7 after it.
    const CommandLine cl =
        CommandLine::Parse({"run", "level.json", "--route", "1,0", "--json", "--seed=7"}, error);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(cl.command, "run");
    EXPECT_EQ(cl.positional, std::vector<std::string>{"level.json"});
    EXPECT_EQ(cl.Get("--route"), "1,0");
    EXPECT_EQ(cl.Get("--seed"), "7");
    EXPECT_TRUE(cl.Has("--json"));
    long long v = 0;
    // Trailing letters reject the whole text instead of yielding 12, and 101 is just past the
    // upper limit. The value is checked only after a successful parse.
    EXPECT_FALSE(ParseInt("12x", 0, 100, v));
    EXPECT_FALSE(ParseInt("101", 0, 100, v));
    EXPECT_TRUE(ParseInt("-5", -10, 10, v));
    EXPECT_EQ(v, -5);
}

}  // namespace
}  // namespace app
