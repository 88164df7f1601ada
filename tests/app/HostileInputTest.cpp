/*
 * Runs the game binary as a child process on bad, oversized or awkward files and paths, and checks
 * how it ends. Small helpers build the JSON text, Put writes it under the test's own copy of the
 * assets, and Run starts the program and returns its exit code, signal, peak memory and error
 * output. ExpectBounded then checks what holds for good and bad input alike, and the test itself
 * checks the exit code and the message. Code 2 stands for refused input; code 0 is expected where
 * the program must carry on, with a warning if something had to be cut. Files have to be in place
 * before Run, since the child reads them from disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "game/core/Data.h"
#include "support/TempDir.h"

// Files, paths and values a careless designer or an unlucky player could hand the game, each run
// through the real program: every one must end in its own exit code and a message naming the file and
// the field, without a crash, a hang or a memory blow-up.

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::ChildRun;
using testing::ChildSetup;
using testing::RunChild;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's shadow memory makes both the data limit and the peak figure meaningless.
constexpr bool kMeasureMemory = false;
#else
// Run and ExpectBounded both read this flag: when it is false the data limit is set to zero and
// the peak is not compared, while signals, exit codes and messages are still checked.
constexpr bool kMeasureMemory = true;
#endif
// In KB to match maxRssKb: 200 * 1024 = 204,800 KB, or 200 MB. The comparison is strict, so a peak
// of exactly this size fails.
constexpr long kMaxRssKb = 200 * 1024;

// The count must not be negative: the cast would turn it into a huge size for reserve. Reserving
// the whole length first keeps inputs of several megabytes from being copied again and again as
// they grow.
std::string Repeat(const std::string& part, int times) {
    std::string out;
    out.reserve(part.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) {
        out += part;
    }
    return out;
}

/// A node whose only child chain is `levels` nodes deep below it.
std::string DeepChildren(int levels) {
    // With levels = 2 this gives {"name": "A", "children": [{"children": [{"name": "Z"}]}]}, so
    // the nodes in between have no name. Each level opens an array and an object, which makes the
    // JSON 1 + 2 * levels deep. 260 levels give 521, still under the limit of 552 on the JSON
    // itself, so the limit of 256 on nodes has to refuse them; 8000 levels give 16,001 and meet
    // the JSON limit.
    return R"({"name": "A", )" + Repeat(R"("children": [{)", levels) + R"("name": "Z")" +
           Repeat("}]", levels) + "}";
}

// The innermost array is empty: levels = 2 gives [[]]. Even 30,000 levels take just 60,000 bytes,
// so depth and not file size is what gets tested.
std::string DeepArray(int levels) {
    return Repeat("[", levels) + Repeat("]", levels);
}

/// `count` copies of `item`, comma-separated.
std::string List(const std::string& item, int count) {
    // Each copy brings its own comma and the last one is dropped, so List("{}", 3) gives {},{},{}.
    // The count must be at least 1, because pop_back on an empty string is undefined.
    std::string out = Repeat(item + ",", count);
    out.pop_back();
    return out;
}

/// Processor seconds far above what linear work on these inputs takes and far below what any input
/// quadratic in its size takes (hours). Processor time, unlike wall time, barely moves with the machine's
/// load. Without the sanitizer the largest input takes about 0.3 s; with it about 25 s, since it records
/// a full stack for every allocation.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned kLinearSeconds = 90;
#else
constexpr unsigned kLinearSeconds = 10;
#endif

/// A child bounded by `kLinearSeconds` of processor time; the wall-time guard, for a child that hangs
/// without working, leaves room for a machine busy enough to give it a quarter of a core.
ChildSetup Bounded() {
    // Without the sanitizer this gives 10 s of processor time and 40 s of wall time; with it, 90 s
    // and 360 s.
    ChildSetup setup;
    setup.cpuLimitSeconds = kLinearSeconds;
    setup.hangGuardSeconds = 4 * kLinearSeconds;
    return setup;
}

// GoogleTest builds a new fixture object for each test, so files put down by one test are not seen
// by the next.
class HostileInputTest : public ::testing::Test {
protected:
    // The assets are copied rather than used in place because the tests add files and a link
    // beside them. The folder h lies inside the copy, so a template written there can be named by
    // a path relative to the assets folder, such as h/refs.json.
    void SetUp() override {
        fs::create_directories(dir / "assets");
        fs::copy(TIDEHOP_TEST_ASSETS_DIR, dir / "assets", fs::copy_options::recursive);
        fs::create_directories(dir / "assets" / "h");
        fs::create_directories(dir / "scratch");
    }

    /// Writes `text` as assets/h/`name` and returns its path.
    std::string Put(const std::string& name, const std::string& text) {
        // A second Put under the same name replaces the first file. The stream is a temporary that
        // closes at the end of its statement, so the whole text is written out before a child can
        // open the file.
        const fs::path file = dir / "assets" / "h" / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    std::string Assets() const { return (dir / "assets").string(); }

    // The setup is taken by value, so dropping the data limit here leaves the caller's object as
    // it was and one setup can serve several runs.
    ChildRun Run(const std::vector<std::string>& args, ChildSetup setup = {}) {
        if (!kMeasureMemory) {
            setup.dataLimitBytes = 0;
        }
        return RunChild(TIDEHOP_BINARY, args, dir / "scratch", setup);
    }

    // The exit code is left to the caller, since some tests expect 2 and others 0. A failed check
    // here does not stop the test, so the message checks after it still report.
    void ExpectBounded(const ChildRun& r) {
        EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal << "\n" << r.err.substr(0, 2000);
        if (kMeasureMemory) {
            EXPECT_LT(r.maxRssKb, kMaxRssKb) << "peak memory";
        }
    }

    // Must be declared before dir: members are initialized in declaration order, and dir takes its
    // path from this object.
    th::test::TempDir temp;
    fs::path dir = temp.Path();
};

// One row of the table below. The name is only used to label failures, and several rows may share
// a file name.
struct Hostile {
    const char* name;
    std::string file;            ///< name under assets/h/
    std::string text;            ///< its content
    std::string expected;        ///< a part of the message
    std::string forbidden = "";  ///< must never be printed
};

// Every row goes through the validate command and must exit with 2. Several rows come in pairs,
// one far beyond a limit and one just past a stricter limit, so that each limit is shown to act by
// itself.
TEST_F(HostileInputTest, EveryBadFileIsRefusedWithItsMessage) {
    fs::create_directories(dir / "outside");
    const std::string secret = (dir / "outside" / "secret.json").string();
    std::ofstream(secret) << R"({"apiKey": "k-123-SECRET"})";
    // The link sits inside the assets folder and its path is relative without any "..", so nothing
    // in the path's text gives it away: it has to be resolved to find that it leads out. The text
    // of the target must then not turn up in the output.
    fs::create_symlink(secret, dir / "assets" / "h" / "linked.json");
    const std::string relativeSecret = "../../../" + fs::relative(secret, dir / "assets" / "h").string();
    // The reference goes in as given, so callers add the "template:" prefix themselves.
    auto holder = [](const std::string& ref) {
        return R"({"name": "H", "components": [{"type": "PeopleTroops", "peoplePerfab": ")" + ref + R"("}]})";
    };
    // Takes raw JSON members, not a value to be quoted, so a row can give a field any kind of
    // value, such as an array 30,000 deep where a word belongs.
    auto gate = [](const std::string& fields) {
        return R"({"name": "Gate", "components": [{"type": "MultipleArea", )" + fields + "}]}";
    };
    // Templates the cases below instance.
    Put("bigtag.json", R"({"name": "T", "tag": ")" + std::string(7900000, 't') + R"("})");
    // Each reference takes 4 bytes with its comma, so the file is about 4 MB and passes the 8 MB
    // cap. It is instanced only once, so its own size cannot reach the 64 MB expansion limit; a
    // million times a name of 250 characters, 250 MB, can.
    Put("refs.json", R"({"name": "R", "components": [{"type": "Platform", "_platforms": [)" +
                         List(R"("@")", 1000000) + "]}]}");
    // Puts the instance one node below the named one, so that the long name belongs to an ancestor
    // of the template and not to the template itself.
    auto under = [](const std::string& name, const std::string& ref) {
        return R"({"name": "L", "children": [{"name": ")" + name + R"(", "children": [{"template": ")" + ref +
               R"("}]}]})";
    };
    // These go under an override key of 100,000 characters. Sixty problems that each spelled out
    // the whole key would make a report of 6 MB, against the 20,000 bytes allowed below.
    std::string badFields;
    for (int i = 0; i < 60; ++i) {
        badFields += std::string(i ? ", " : "") + "\"bad" + std::to_string(i) + "\": 1";
    }
    // All 200 keys are unknown to a node. The expected text counts 150 more problems, so 50 are
    // listed one by one and the rest only summed up.
    std::string manyKeys = R"({"name": "A")";
    for (int i = 0; i < 200; ++i) {
        manyKeys += ", \"k" + std::to_string(i) + "\": 1";
    }
    manyKeys += "}";

    // Sizes are chosen to pass one limit and hit the next. The 2,790,000 empty nodes take 3 bytes
    // each with their commas, about 8.37 million bytes, just under 8 * 1,048,576 = 8,388,608, so
    // the 64 MB limit on the document once read must catch them. The 7.9 MB tag also fits the file
    // cap, but 100 instances of it would come to 790 MB. The 200,000 bad nodes each lie under 250
    // steps of "/children/0", so writing out every path in full would take over 500 MB.
    const std::vector<Hostile> cases = {
        {"children 8000 deep", "deep.json", DeepChildren(8000), "/children/0/children/0/", ""},
        {"children 8000 deep, the limit", "deep.json", DeepChildren(8000), "nested deeper than 552 levels"},
        {"children 260 deep", "deep260.json", DeepChildren(260),
         "/children: nodes nest deeper than 256 levels"},
        {"scene nodes 8000 deep", "scene.json", R"({"nodes": [)" + DeepChildren(8000) + "]}",
         "nested deeper than 552 levels"},
        {"layer 30000 deep", "layer.json", R"({"name": "A", "layer": )" + DeepArray(30000) + "}",
         "h/layer.json: /layer/0/0/"},
        {"layer 40 deep", "layer40.json", R"({"name": "A", "layer": )" + DeepArray(40) + "}",
         "/layer: the value nests deeper than 32 levels"},
        {"enum 30000 deep", "enum.json", gate(R"("multipleType": )" + DeepArray(30000)),
         "/components/0/multipleType/0/0"},
        {"enum 40 deep", "enum40.json", gate(R"("multipleType": )" + DeepArray(40)),
         "/components/0/multipleType: the value nests deeper than 32 levels"},
        {"template field 30000 deep", "tfield.json",
         R"({"name": "H", "components": [{"type": "PeopleTroops", "peoplePerfab": )" + DeepArray(30000) +
             "}]}",
         "/components/0/peoplePerfab/0/0"},
        {"template field 40 deep", "tfield40.json",
         R"({"name": "H", "components": [{"type": "PeopleTroops", "peoplePerfab": )" + DeepArray(40) + "}]}",
         "/components/0/peoplePerfab: the value nests deeper than 32 levels"},
        {"template /dev/zero", "zero.json", holder("template:/dev/zero"),
         "/components/0/peoplePerfab: cannot load template '/dev/zero': the path must be relative"},
        {"template /dev/urandom", "urandom.json", holder("template:/dev/urandom"),
         "cannot load template '/dev/urandom': the path must be relative"},
        {"template /dev/stdin", "stdin.json", holder("template:/dev/stdin"),
         "cannot load template '/dev/stdin': the path must be relative"},
        {"template ../ escape", "up.json", holder("template:../../../dev/zero"),
         "cannot load template '../../../dev/zero': the path must not leave the assets folder"},
        {"template ../ to a foreign file", "foreign.json", holder("template:" + relativeSecret),
         "the path must not leave the assets folder", "k-123-SECRET"},
        {"template through a link out", "viaLink.json", holder("template:h/linked.json"),
         "cannot load template 'h/linked.json': the path leads outside the assets folder", "k-123-SECRET"},
        {"template naming a folder", "folder.json", holder("template:templates"),
         "cannot load template 'templates': not a regular file"},
        {"controller ../ to /dev/zero", "anim.json",
         R"({"name": "S", "components": [{"type": "Animator", "controller": "../../../dev/zero"}]})",
         "/components/0/controller: cannot use the file '../../../dev/zero': the path must not leave"},
        {"controller /etc/passwd", "anim2.json",
         R"({"name": "S", "components": [{"type": "Animator", "controller": "/etc/passwd"}]})",
         "/components/0/controller: cannot use the file '/etc/passwd': the path must be relative"},
        {"Multiply gate of 100000", "gate.json", gate(R"("multipleType": "Multiply", "value": 100000)"),
         "/components/0/value: must be at most " + std::to_string(game::Data::CROWD_LIMIT) + ", got 100000"},
        {"Sub gate of INT32_MIN", "sub.json", gate(R"("multipleType": "Sub", "value": -2147483648)"),
         "/components/0/value: must be at least -" + std::to_string(game::Data::CROWD_LIMIT)},
        {"pool of 2e9", "pool.json",
         R"({"name": "P", "components": [{"type": "PoolMananger", "pools": [
             {"tag": "a", "prefab": "template:templates/diamond.json", "size": 2000000000}]}]})",
         "/components/0/pools/0/size: must be at most 1024"},
        {"position beyond float", "far.json", R"({"name": "A", "position": [1e39, 0, 0]})",
         "/position/0: number 1e+39 is too large"},
        {"placement overflowing once combined", "combined.json",
         R"({"name": "A", "scale": 1e30, "children": [{"name": "B", "position": [1e30, 0, 0]}]})",
         "/children/0: position, rotation and scale are not finite once combined"},
        {"neighbour null", "nbnull.json",
         R"({"name": "L", "children": [{"name": "P1", "components": [{"type": "Platform", "_platforms": [null]}]}]})",
         "/children/0/components/0/_platforms/0: must name a node, not null"},
        {"neighbour itself", "nbself.json",
         R"({"name": "L", "children": [{"name": "P1", "components": [{"type": "Platform", "_platforms": ["@P1"]}]}]})",
         "/_platforms/0: must name another node, not the one holding this list"},
        {"neighbour twice", "nbtwice.json", R"({"name": "L", "children": [
             {"name": "P1", "components": [{"type": "Platform", "_platforms": ["@P2", "@P2"]}]},
             {"name": "P2", "components": [{"type": "Platform"}]}]})",
         "/_platforms/1: names the same node as entry 0"},
        {"siblings of one name", "twins.json", R"({"name": "L", "children": [
             {"name": "P", "components": [{"type": "Platform"}]}, {"name": "P", "components": [{"type": "Platform"}]},
             {"name": "Q", "components": [{"type": "Platform", "_platforms": ["@P"]}]}]})",
         "/children/2/components/0/_platforms/0: reference '@P' is ambiguous"},
        {"200 problems", "many.json", manyKeys, "h/many.json: /: … and 150 more problems"},
        {"a name of 30000 characters", "longname.json", R"({"name": ")" + std::string(30000, 'n') + R"("})",
         "/name: a name has at most 256 characters, got 30000", std::string(100, 'n')},
        {"a file over the size cap", "huge.json", R"({"name": ")" + std::string(9u << 20, 'x') + R"("})",
         "the file is larger than 8 MB"},
        {"2.8 million empty nodes in 8 MB", "flat.json",
         R"({"name": "A", "children": [)" + List("{}", 2790000) + "]}",
         ": the document takes more than 64 MB once read"},
        {"100 instances of a 7.9 MB tag", "tags.json",
         R"({"name": "L", "children": [)" + List(R"({"template": "h/bigtag.json"})", 100) + "]}",
         ": the template instances expand to more than 64 MB"},
        {"1 million references under a name of 4,000 characters", "refs4000.json",
         under(std::string(4000, 'P'), "h/refs.json"), "/children/0/name: a name has at most 256 characters"},
        {"1 million references under a name of 250 characters", "refs250.json",
         under(std::string(250, 'P'), "h/refs.json"), ": the template instances expand to more than 64 MB"},
        {"200,000 bad nodes 250 deep", "bad250.json",
         "{" + Repeat(R"("children": [{)", 250) + R"("name": "Z", "children": [)" +
             List(R"({"bad": 1})", 200000) + "]" + Repeat("}]", 250) + "}",
         "more problems"},
        {"an override key of 100 KB with 60 bad fields", "override.json",
         R"({"name": "L", "children": [{"template": "templates/gate.json", "overrides": {"": {"MultipleArea#)" +
             std::string(100000, '0') + R"(": {)" + badFields + "}}}}]}",
         "/bad0: component MultipleArea has no field 'bad0'"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        // Written just before its own run, so rows that share a file name, such as the two for
        // deep.json, do not disturb each other.
        const std::string file = Put(c.file, c.text);
        const ChildRun r = Run({"validate", file, "--assets", Assets()}, Bounded());
        ExpectBounded(r);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err.substr(0, 3000);
        // Position 0 means that nothing is printed before the file's full path. The ": /" holds
        // for problems of the whole document too, as their place is given as "/".
        EXPECT_EQ(r.err.find(file + ": /"), 0u) << "the first line names the file: " << r.err.substr(0, 300);
        // The guard is needed because an empty search text is found at position 0 of any output,
        // which would fail each row that forbids nothing.
        if (!c.forbidden.empty()) {
            EXPECT_EQ(r.err.find(c.forbidden), std::string::npos) << r.err;
        }
        // A message that repeated the 30,000-character name or the 100,000-character override key
        // even once would go over this.
        EXPECT_LT(r.err.size(), 20000u) << "a short report";
    }
}

TEST_F(HostileInputTest, DesignerFilesAtTheEdgeOfTheBudgetsPlay) {
    // Sixteen levels of instances, each naming the next once: allowed, and 16 nodes.
    for (int i = 0; i < 16; ++i) {
        // File n0 names n1 and so on up to n14, which names n15; n15 has no children and ends the
        // chain. A file may name one that is not written yet, because the program only starts
        // after the loop.
        const std::string next =
            i < 15 ? R"(, "children": [{"template": "h/n)" + std::to_string(i + 1) + R"(.json"}])" : "";
        Put("n" + std::to_string(i) + ".json", R"({"name": "N)" + std::to_string(i) + "\"" + next + "}");
    }
    const std::string nested = Put("nested.json", R"({"nodes": [{"template": "h/n0.json"}]})");
    const ChildSetup bounded = Bounded();
    ChildRun r = Run({"validate", nested, "--assets", Assets()}, bounded);
    ExpectBounded(r);
    EXPECT_EQ(r.code, 0) << r.err.substr(0, 2000);

    // 300 pools of 1,024 carriers: the pools stop at their node budget, the scene plays and goes.
    std::string pools;
    // Each pool asks for 1,024 objects, the most one pool may have, so every pool is valid alone
    // and only their sum of 307,200 is too much. Even at one node per carrier, 48 full pools
    // already make 49,152 of the 50,000 nodes allowed.
    for (int i = 0; i < 300; ++i) {
        pools += std::string(i ? ", " : "") + R"({"tag": "c)" + std::to_string(i) +
                 R"(", "prefab": "template:templates/carrier.json", "size": 1024})";
    }
    const std::string scene =
        Put("pools.json", R"({"nodes": [{"name": "P", "components": [{"type": "PoolMananger", "pools": [)" +
                              pools + "]}]}]}");
    r = Run({"scene", scene, "--frames", "2", "--assets", Assets()}, bounded);
    ExpectBounded(r);
    // Going over the pool budget is not an error: the scene still plays with fewer objects, and
    // the shortage is only reported.
    EXPECT_EQ(r.code, 0) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("objects, and later pools fewer or none"), std::string::npos)
        << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("the pools make at most 50000 nodes"), std::string::npos) << r.err.substr(0, 2000);
    // At least 252 of the 300 pools are cut short or left empty, so a line for each of them would
    // not fit in this size.
    EXPECT_LT(r.err.size(), 2000u) << "one warning";
}

TEST_F(HostileInputTest, AChainOfTemplatesEachNamingTheNextTwiceCostsLinearWork) {
    // Reading a template anew at each mention would double the work at every link and read the
    // last file 2^26 = 67,108,864 times.
    constexpr int kLinks = 26;
    for (int k = 0; k < kLinks; ++k) {
        const std::string next = "template:h/chain" + std::to_string(k + 1) + ".json";
        Put("chain" + std::to_string(k) + ".json",
            R"({"name": "C", "components": [{"type": "PeopleTroops", "peoplePerfab": ")" + next +
                R"("}, {"type": "PeopleTroops", "peoplePerfab": ")" + next + R"("}]})");
    }
    // The only fault is in the last file, so its message shows that the chain was followed through
    // all 26 links to the end.
    Put("chain" + std::to_string(kLinks) + ".json", R"({"name": 3})");
    const ChildRun r =
        Run({"validate", (dir / "assets" / "h" / "chain0.json").string(), "--assets", Assets()}, Bounded());
    ExpectBounded(r);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("h/chain26.json: /name: expected a string"), std::string::npos)
        << r.err.substr(0, 2000);
    // Each link is read once: two lines per link, and the broken file's own line once.
    const auto lines = std::count(r.err.begin(), r.err.end(), '\n');
    // By that count a run gives 2 * 26 + 1 = 53 lines. The bound of 78 leaves some room, yet is
    // far below what one line for each route through the chain would need.
    EXPECT_LE(lines, 3 * kLinks) << r.err.substr(0, 3000);
}

// The level is one of the copied assets and only the scene is too deep, so the message has to name
// the scene file and a place under /nodes, not the level.
TEST_F(HostileInputTest, ADeepSceneForAPlaytestIsRefused) {
    const std::string scene = Put("scene.json", R"({"nodes": [)" + DeepChildren(8000) + "]}");
    const ChildRun r = Run({"run", (dir / "assets" / "levels" / "level1.json").string(), "--route", "0",
                            "--scene", scene, "--assets", Assets()});
    ExpectBounded(r);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(scene + ": /nodes/0/children/0/"), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("nested deeper than 552 levels"), std::string::npos) << r.err.substr(0, 2000);
}

TEST_F(HostileInputTest, FileSystemTroubleGivesAMessageAndNoAbort) {
    const std::string scene = Put("tiny.json", R"({"nodes": [{"name": "A"}]})");
    // Common file systems allow 255 bytes for one name, so 300 makes the system itself refuse the
    // path, whatever the folder's permissions.
    const std::string longName(300, 'n');

    // A data dir the system cannot name: the game goes on in memory, after a warning.
    ChildRun r = Run({"scene", scene, "--frames", "3", "--assets", Assets(), "--data-dir",
                      (dir / "scratch" / longName / "data").string()});
    ExpectBounded(r);
    // A data folder that fails costs only the saved progress, so the run counts as a success; the
    // screenshot below has nowhere to put its result and must exit with 2.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("cannot be used (File name too long); progress is kept in memory only"),
              std::string::npos)
        << r.err;

    // A screenshot file in a folder the system cannot name: refused before any window opens.
    r = Run({"screenshot", "--out", (dir / "scratch" / longName / "shot.png").string()});
    ExpectBounded(r);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("tidehop screenshot: the folder of"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File name too long"), std::string::npos) << r.err;

    // A working directory deleted under the program: relative names cannot be placed, absolute ones can.
    fs::create_directories(dir / "gone");
    // The folder is removed as part of each run with this setup, so it has to exist again before
    // the next one. That is why the loop below creates it anew at the end of each pass, the last
    // pass doing so for the run after the loop.
    ChildSetup gone;
    gone.workDir = dir / "gone";
    gone.deleteWorkDir = true;
    for (const char* command : {"validate", "scene"}) {
        SCOPED_TRACE(command);
        r = Run({command, "tiny.json", "--assets", Assets()}, gone);
        ExpectBounded(r);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("cannot tell where 'tiny.json' is"), std::string::npos) << r.err;
        fs::create_directories(dir / "gone");
    }
    // The scene and the assets are given by absolute paths and still load. Only the data folder is
    // relative, and losing it is a warning, not a refusal.
    r = Run({"scene", scene, "--frames", "3", "--assets", Assets(), "--data-dir", "data"}, gone);
    ExpectBounded(r);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("progress is kept in memory only"), std::string::npos) << r.err;
}

TEST_F(HostileInputTest, ADataDirUnderAFolderTheUserCannotEnterIsUsedInMemory) {
    const std::string scene = Put("tiny.json", R"({"nodes": [{"name": "A"}]})");
    fs::create_directories(dir / "locked");
    // Takes away every permission, including the owner's right to enter, so that the data folder
    // below it can be neither reached nor created by an ordinary user.
    fs::permissions(dir / "locked", fs::perms::none);
    // Root enters every folder: as root (CI), the program runs as the unprivileged user "nobody", who
    // must still reach the test's assets in its private temporary folder.
    ChildSetup setup;
    if (geteuid() == 0) {
        setup.runAs = 65534;
        // Replaces the folder's permissions with 755: other users may list and enter it but not
        // write to it. It must happen before the run, or the switched user could not get as far as
        // the assets.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    }
    const ChildRun r = Run({"scene", scene, "--frames", "3", "--assets", Assets(), "--data-dir",
                            (dir / "locked" / "data").string()},
                           setup);
    // Given back right after the run and before any check, so the folder can be entered again even
    // when the test leaves through the skip below.
    fs::permissions(dir / "locked", fs::perms::owner_all);
    // Skips only if the user was switched and the child ended with one of these two codes; without
    // a switch the same codes count as failures. It comes before the checks because those expect
    // code 0.
    if (setup.runAs && (r.code == testing::kChildNoUser || r.code == testing::kChildNoExec)) {
        GTEST_SKIP() << "running as root, and the program cannot be run as the user nobody (exit " << r.code
                     << "): there is no user for whom a folder cannot be entered";
    }
    ExpectBounded(r);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("cannot be used (Permission denied); progress is kept in memory only"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace app
