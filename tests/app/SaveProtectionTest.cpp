// What a second copy, a full or read-only disk, links and foreign databases in the data dir do to the
// player's progress, seen from outside: the real program plays in a child process on a data dir.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "app/AppServices.h"
#include "engine/platform/DataDirLock.h"
#include "engine/platform/Log.h"
#include "engine/platform/Services.h"
#include "support/TempDir.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::ChildRun;
using testing::ChildSetup;
using testing::RunChild;

const std::string kAssets = TIDEHOP_TEST_ASSETS_DIR;

/// The rows of a prefs file as SQLite reads it, opened read-only so that looking changes nothing.
std::map<std::string, int64_t> Rows(const fs::path& file) {
    std::map<std::string, int64_t> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                rows[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
                    sqlite3_column_int64(statement, 1);
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

void Exec(const fs::path& file, const std::string& sql, bool keepLog = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    if (keepLog) {
        // As a crash leaves it: the last commit only in the write-ahead log.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

/// The level index and the coins a prefs file holds (-1 for one it does not hold).
std::pair<int64_t, int64_t> Progress(const fs::path& file) {
    const std::map<std::string, int64_t> rows = Rows(file);
    const auto value = [&](const char* key) { return rows.count(key) ? rows.at(key) : -1; };
    return {value("CUR_LEVEL"), value("COIN")};
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

class SaveProtectionTest : public ::testing::Test {
protected:
    SaveProtectionTest() { fs::create_directories(scratch); }

    ChildRun Autoplay(int levels, ChildSetup setup = {}) {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer reserves its shadow memory beyond any data limit.
        setup.dataLimitBytes = 0;
#endif
        return RunChild(TIDEHOP_BINARY,
                        {"autoplay", "--levels", std::to_string(levels), "--data-dir", data.string(),
                         "--assets", kAssets},
                        scratch, setup);
    }

    /// A save at level 1 with the coins of the tutorial, made by playing it.
    void PlayTheTutorial() {
        const ChildRun r = Autoplay(1);
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        ASSERT_EQ(Progress(save), std::make_pair(int64_t{1}, int64_t{10}));
    }

    th::test::TempDir temp;
    fs::path data = temp / "data";
    fs::path save = data / "prefs.sqlite";
    fs::path scratch = temp / "scratch";
};

TEST_F(SaveProtectionTest, ASecondCopyNeverWritesTheSaveTheFirstIsPlaying) {
    PlayTheTutorial();
    const std::string before = th::test::ReadFile(save);
    {
        const th::DataDirLock first(data);
        ASSERT_EQ(first.GetState(), th::DataDirLock::State::Held);

        // Headless with --data-dir: refused, with a message naming the dir.
        const ChildRun headless = Autoplay(1);
        EXPECT_EQ(headless.code, 1) << headless.out;
        EXPECT_NE(headless.err.find("'" + data.string() + "' is in use by another copy of the game"),
                  std::string::npos)
            << headless.err;
        EXPECT_EQ(headless.out, "");

        // In a window: a warning, and play from memory that never reaches the file.
        th::MemoryLogSink log;
        {
            AppServices second(data.string());
            EXPECT_EQ(second.SaveFile(), nullptr);
            EXPECT_FALSE(second.DataDir().has_value());
            th::Services::GetPrefs().SetInt("CUR_LEVEL", 5);
        }
        EXPECT_TRUE(log.HasPart("is in use by another copy of the game; this one plays from memory"));
    }
    EXPECT_EQ(th::test::ReadFile(save), before);

    // Once the first copy is gone, the dir is free again.
    const ChildRun after = Autoplay(1);
    EXPECT_EQ(after.code, 0) << after.err;
    EXPECT_EQ(Rows(save).at("CUR_LEVEL"), 2);
}

// A full disk refuses every write past a file's size: SQLite cannot even make its shared memory, yet the
// save is there to read. A read-only save (a read-only mount, a file the player cannot write) is the
// same to the game; as root, the program runs as "nobody" so that permissions hold.
TEST_F(SaveProtectionTest, ASaveThatCannotBeWrittenIsPlayedFromAndLeftAsItIs) {
    struct Case {
        const char* name;
        bool readOnly;     ///< else a full disk
        bool leftoverLog;  ///< the last commit (level 2) still in the write-ahead log
    };
    const Case cases[] = {
        {"full disk", false, false},
        {"full disk, commits in the log", false, true},
        {"read-only", true, false},
        {"read-only, commits in the log", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (fs::exists(data)) {
            fs::permissions(data, fs::perms::owner_all, fs::perm_options::add);
        }
        fs::remove_all(data);
        PlayTheTutorial();
        if (c.leftoverLog) {
            Exec(save, "UPDATE prefs SET value = 2 WHERE key = 'CUR_LEVEL'", true);
            ASSERT_GT(fs::file_size(save.string() + "-wal"), 0u);
        }
        const int level = c.leftoverLog ? 2 : 1;
        ChildSetup setup;
        if (c.readOnly) {
            for (const fs::directory_entry& e : fs::directory_iterator(data)) {
                fs::permissions(e.path(),
                                fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            }
            fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
            if (geteuid() == 0) {
                fs::permissions(temp.Path(),
                                fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
                fs::permissions(scratch, fs::perms::all);
                setup.runAs = 65534;
            }
        } else {
            // Room for what the program prints, none for SQLite's 32 KB of shared memory.
            setup.fileSizeLimitBytes = 16384;
        }
        // The save and its log stay byte for byte as they were (the shared memory is SQLite's scratch).
        const std::vector<fs::path> kept = {save, save.string() + "-wal"};
        std::vector<std::string> before;
        for (const fs::path& f : kept) {
            before.push_back(fs::exists(f) ? th::test::ReadFile(f) : "absent");
        }

        const ChildRun r = Autoplay(1, setup);
        if (setup.runAs && (r.code == testing::kChildNoUser || r.code == testing::kChildNoExec)) {
            GTEST_SKIP() << "running as root, and the program cannot be run as the user nobody (exit "
                         << r.code << ")";
        }
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_EQ(r.out.rfind("level " + std::to_string(level) + " (", 0), 0u) << r.out;
        EXPECT_NE(r.err.find("can be read but not written"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("progress will not be kept"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("saved progress: level " + std::to_string(level) +
                             ", coins 10 (the file cannot be written; play reached level " +
                             std::to_string(level + 1)),
                  std::string::npos)
            << r.out;
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_TRUE((fs::exists(kept[i]) ? th::test::ReadFile(kept[i]) : "absent") == before[i])
                << kept[i];
        }
    }
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::add);
}

TEST_F(SaveProtectionTest, TheLastLineTellsWhatTheFileHoldsWhenTheDiskFillsDuringPlay) {
    PlayTheTutorial();
    ChildSetup setup;
    // The shared memory fits, and the write-ahead log takes a few commits before the disk is full.
    setup.fileSizeLimitBytes = 48 * 1024;
    // Thirteen levels take a minute with the sanitizers.
    setup.hangGuardSeconds = 240;
    const ChildRun r = Autoplay(13, setup);
    EXPECT_EQ(r.code, 0) << r.err;
    const std::regex last(
        "saved progress: level ([0-9]+), coins ([0-9]+) \\(([0-9]+) changes could not be saved; play "
        "reached level ([0-9]+), coins ([0-9]+)\\)\n$");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, last)) << r.out;
    EXPECT_EQ(std::stoi(m[4]), 14);
    EXPECT_LT(std::stoi(m[1]), 14);
    EXPECT_EQ(Progress(save), std::make_pair(int64_t{std::stoll(m[1])}, int64_t{std::stoll(m[2])}));
    // Play goes on quietly: one warning when saving starts failing, in the log file.
    EXPECT_EQ(Count(th::test::ReadFile(data / "tidehop.log"), "could not save to"), 1);
}

// Each file of the data dir given as a link to a file elsewhere: nothing is written through it, and the
// other files work as ever.
TEST_F(SaveProtectionTest, LinksInTheDataDirAreNeverFollowed) {
    for (const char* name : {"tidehop.log", "analytics.jsonl", "prefs.sqlite"}) {
        SCOPED_TRACE(name);
        fs::remove_all(data);
        fs::create_directories(data);
        const fs::path elsewhere = temp / (std::string("elsewhere-") + name);
        fs::remove(elsewhere);
        if (std::string(name) == "prefs.sqlite") {
            // Another program's database with a table of the same name and shape.
            Exec(elsewhere, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
        } else {
            th::test::WriteFile(elsewhere, "");
        }
        const std::string target = th::test::ReadFile(elsewhere);
        fs::create_symlink(elsewhere, data / name);

        const ChildRun r = Autoplay(1);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
        EXPECT_EQ(th::test::ReadFile(elsewhere), target);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(data / name)));
        if (std::string(name) == "prefs.sqlite") {
            EXPECT_TRUE(Rows(elsewhere).empty());
            EXPECT_NE(r.out.find("saved progress: none (kept in memory only); play reached level 1"),
                      std::string::npos)
                << r.out;
        } else {
            EXPECT_EQ(Rows(save).at("CUR_LEVEL"), 1);
        }
    }
}

// A save whose database holds more than the game's table is not the game's: whatever it holds never
// runs (a trigger would rewrite the coins or never end), and it is kept aside whole.
TEST_F(SaveProtectionTest, ASaveHoldingAnythingButOurTableIsMovedAsideAndNeverRun) {
    const char* const extras[] = {
        "CREATE TRIGGER rewrite AFTER UPDATE ON prefs BEGIN UPDATE prefs SET value = -5 WHERE key = 'COIN'; "
        "END",
        "CREATE TRIGGER forever BEFORE UPDATE ON prefs BEGIN SELECT count(*) FROM (WITH RECURSIVE c(x) AS "
        "(SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c); END",
        "CREATE TABLE accounts(name TEXT, secret TEXT)",
    };
    for (const char* extra : extras) {
        SCOPED_TRACE(extra);
        fs::remove_all(data);
        PlayTheTutorial();
        Exec(save, extra);
        const std::string original = th::test::ReadFile(save);

        ChildSetup setup;
        setup.hangGuardSeconds = 30;
        const ChildRun r = Autoplay(1, setup);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find("its schema is not this game's"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("prefs.sqlite.corrupt-1"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.rfind("level 0 (", 0), 0u) << r.out;
        EXPECT_EQ(th::test::ReadFile(data / "prefs.sqlite.corrupt-1"), original);
        EXPECT_EQ(Progress(save), std::make_pair(int64_t{1}, int64_t{10}));
    }
}

TEST_F(SaveProtectionTest, EveryFileOfTheDataDirIsPrivateWhateverTheUmask) {
    const mode_t previous = ::umask(0);
    const ChildRun r = Autoplay(1);
    ::umask(previous);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(data)) {
        names.push_back(e.path().filename());
        EXPECT_EQ(e.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << e.path();
    }
    EXPECT_GE(names.size(), 4u);
}

}  // namespace
}  // namespace app
