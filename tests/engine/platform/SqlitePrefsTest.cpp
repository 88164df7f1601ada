/*
 * Runs SqlitePrefs against real files in a temporary directory of the running test. The store
 * under test writes through its own connection, while a second raw SQLite connection inspects the
 * rows, blocks commits or prepares odd databases. A log sink held by the fixture lets the tests
 * count warnings as well as values. Inner scopes matter throughout: leaving one destroys the
 * store, which commits and closes the file before the next step reads it.
 */
#include "engine/platform/SqlitePrefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "support/TempDir.h"

namespace th {
namespace {

namespace fs = std::filesystem;

/// A second connection to the file, as another process would have: to look at what reached the disk.
class Db {
public:
    // SQLite creates a missing file here, which the damage cases rely on to build a database from
    // nothing.
    explicit Db(const fs::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK); }
    ~Db() { sqlite3_close(db_); }

    void Exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        // The message was allocated by SQLite and so must go back through its own free, which
        // accepts the null left by a successful call.
        sqlite3_free(error);
    }

    // Fails the test if the table is missing: the statement then stays null, stepping it yields no
    // row and the map comes back empty. Values are read as 64 bits so that one too wide for int32
    // would show.
    std::map<std::string, int64_t> Rows() {
        std::map<std::string, int64_t> rows;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &statement, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // The byte count, not a terminating NUL, ends the key; a key with a NUL inside would
            // otherwise be cut short.
            rows[std::string(key, static_cast<size_t>(sqlite3_column_bytes(statement, 0)))] =
                sqlite3_column_int64(statement, 1);
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

class SqlitePrefsTest : public testing::Test {
protected:
    // An empty `part` is found in any text, so WarningsWith("") counts all the warnings logged so
    // far.
    int WarningsWith(std::string_view part) const {
        int count = 0;
        for (const MemoryLogSink::Entry& entry : log_.Entries()) {
            count += entry.level == LogLevel::Warning && entry.text.find(part) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    test::TempDir dir_;
    // Built from `dir_`, so it must stay declared after it. Both outlive the stores local to a
    // test body, whose destructors still write to the file.
    fs::path file_ = dir_ / "prefs.sqlite";
    MemoryLogSink log_;
};

TEST_F(SqlitePrefsTest, ValuesSurviveCloseAndReopen) {
    {
        SqlitePrefs prefs(file_);
        EXPECT_TRUE(prefs.IsPersistent());
        prefs.SetInt("level", 12);
        prefs.SetInt("lowest", std::numeric_limits<int32_t>::min());
        prefs.SetInt("highest", std::numeric_limits<int32_t>::max());
        prefs.SetInt("zero", 0);
        prefs.SetInt("gone", 5);
        prefs.Commit();
    }
    {
        // Changed without an explicit commit: the destructor commits.
        SqlitePrefs prefs(file_);
        EXPECT_EQ(prefs.GetInt("level", 0), 12);
        EXPECT_EQ(prefs.GetInt("lowest", 0), std::numeric_limits<int32_t>::min());
        EXPECT_EQ(prefs.GetInt("highest", 0), std::numeric_limits<int32_t>::max());
        EXPECT_TRUE(prefs.HasKey("zero"));
        EXPECT_EQ(prefs.GetInt("gone", 0), 5);
        prefs.DeleteKey("gone");
        prefs.SetInt("level", 13);
    }
    // The third opening proves what the destructor saved: the overwritten 13 and the deletion of
    // "gone", neither followed by an explicit commit.
    SqlitePrefs prefs(file_);
    EXPECT_EQ(prefs.GetInt("level", 0), 13);
    EXPECT_FALSE(prefs.HasKey("gone"));
    EXPECT_EQ(WarningsWith(""), 0);
}

TEST_F(SqlitePrefsTest, ChangesReachTheFileOnlyAtCommit) {
    SqlitePrefs prefs(file_);
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    prefs.SetInt("a", 3);
    Db other(file_);
    // Rows() also expects its SELECT to prepare, so the table must exist as soon as the store is
    // open, though no row does.
    EXPECT_TRUE(other.Rows().empty());
    // Changes are counted by key, not by call: three sets touch "a" twice and "b" once, giving 2.
    EXPECT_EQ(prefs.PendingChanges(), 2u);

    prefs.Commit();
    EXPECT_EQ(other.Rows(), (std::map<std::string, int64_t>{{"a", 3}, {"b", 2}}));
    EXPECT_EQ(prefs.PendingChanges(), 0u);
}

// A commit that SQLite refuses part way, or cannot start, leaves the file as the last good commit made it
// and keeps every change for the next commit.
struct RefusalCase {
    const char* name;
    const char* refuse;   ///< run on a second connection before the commit
    const char* release;  ///< run on it afterwards, so that the next commit can succeed
    const char* reason;   ///< part of the warning
};

// GoogleTest finds this by argument-dependent lookup and names the case in failures instead of
// dumping the struct's bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class SqlitePrefsRefusalTest : public SqlitePrefsTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(SqlitePrefsRefusalTest, FailedCommitWritesNothingAndIsRetried) {
    {
        SqlitePrefs prefs(file_);
        prefs.SetInt("kept", 1);
    }
    SqlitePrefs prefs(file_);
    Db other(file_);
    other.Exec(GetParam().refuse);

    // "poison" last: the rows before it are written inside the transaction before it is refused.
    prefs.SetInt("a", 1);
    prefs.SetInt("kept", 2);
    prefs.SetInt("poison", 3);
    prefs.Commit();
    // The second failure for the same reason must add no warning; the counts below stay at 1 after
    // two refused commits.
    prefs.Commit();
    EXPECT_EQ(WarningsWith(file_.string()), 1);
    EXPECT_EQ(WarningsWith(GetParam().reason), 1);
    EXPECT_EQ(prefs.PendingChanges(), 3u);
    // Reads are served the pending value although the file still holds 1.
    EXPECT_EQ(prefs.GetInt("kept", 0), 2);

    // The block must be lifted before the rows are read and the commit retried. Finding just
    // "kept" = 1 afterwards shows that "a", accepted before "poison" was refused, was rolled back
    // with it.
    other.Exec(GetParam().release);
    EXPECT_EQ(other.Rows(), (std::map<std::string, int64_t>{{"kept", 1}}));
    prefs.Commit();
    EXPECT_EQ(prefs.PendingChanges(), 0u);
    EXPECT_EQ(other.Rows(), (std::map<std::string, int64_t>{{"a", 1}, {"kept", 2}, {"poison", 3}}));
    EXPECT_TRUE(log_.HasPart("works again"));
}

// The trigger lets the transaction begin and aborts it at one row. BEGIN IMMEDIATE instead takes
// the write lock on the second connection, so the store's commit cannot get going until ROLLBACK.
INSTANTIATE_TEST_SUITE_P(
    SqlitePrefs, SqlitePrefsRefusalTest,
    testing::Values(RefusalCase{"RowRefused",
                                "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'poison' "
                                "BEGIN SELECT RAISE(ABORT, 'poison refused'); END",
                                "DROP TRIGGER refuse", "poison refused"},
                    RefusalCase{"FileLocked", "BEGIN IMMEDIATE", "ROLLBACK", "locked"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Files the store cannot read as its own are kept under another name, and play starts afresh.
struct DamageCase {
    const char* name;
    // Gets the path of a file that does not exist yet and must leave it closed, ready for the
    // store to open.
    std::function<void(const fs::path&)> make;
};

/// A prefs file of several pages, with the header of one page overwritten by an impossible cell count.
std::function<void(const fs::path&)> DamagedPage(size_t page) {
    // `page` is captured by value because the lambda runs long after this function has returned.
    return [page](const fs::path& file) {
        {
            SqlitePrefs prefs(file);
            // Keys of 47 to 49 bytes, 400 times over, come to more than 18 KB in the table alone,
            // enough to fill several pages of 4096 bytes.
            for (int i = 0; i < 400; ++i) {
                prefs.SetInt("level-" + std::to_string(i) + std::string(40, 'x'), i);
            }
        }
        constexpr size_t kPageSize = 4096;
        std::string bytes = test::ReadFile(file);
        ASSERT_GT(bytes.size(), page * kPageSize);
        // SQLite numbers pages from 1 and keeps a b-tree page's cell count in the two bytes at
        // offset 3. For page 2 that is byte 4096 + 3 = 4099; 0x7f7f claims 32639 cells, far more
        // than fit in 4096 bytes. Page 1 would need another offset, as the file header comes first
        // there.
        bytes.replace((page - 1) * kPageSize + 3, 2, "\x7f\x7f");
        test::WriteFile(file, bytes);
    };
}

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class SqlitePrefsDamageTest : public SqlitePrefsTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(SqlitePrefsDamageTest, UnreadableFileIsMovedAsideAndPlayStartsFromDefaults) {
    GetParam().make(file_);
    // Taken before the store opens the file, since the constructor is what moves it away.
    std::string original = test::ReadFile(file_);
    fs::path aside = dir_ / "prefs.sqlite.corrupt-1";
    {
        SqlitePrefs prefs(file_);
        EXPECT_EQ(WarningsWith("'" + file_.string() + "'"), 1);
        // The total of one warning at the end means that a single message names both the old path
        // and the new one.
        EXPECT_EQ(WarningsWith("'" + aside.string() + "'"), 1);
        EXPECT_TRUE(prefs.IsPersistent());
        EXPECT_FALSE(prefs.HasKey("level-1" + std::string(40, 'x')));
        prefs.SetInt("level", 2);
    }
    EXPECT_EQ(test::ReadFile(aside), original);
    SqlitePrefs reopened(file_);
    EXPECT_EQ(reopened.GetInt("level", 0), 2);
    EXPECT_EQ(WarningsWith(""), 1);
}

// A healthy database without a prefs table counts as foreign too: it is moved aside whole rather
// than given a new table.
INSTANTIATE_TEST_SUITE_P(
    SqlitePrefs, SqlitePrefsDamageTest,
    testing::Values(
        DamageCase{
            "NotADatabase",
            [](const fs::path& file) { test::WriteFile(file, std::string(3000, '\x5a') + "garbage"); }},
        DamageCase{"PrefsTableOfAnotherShape",
                   [](const fs::path& file) { Db(file).Exec("CREATE TABLE prefs(key TEXT, value TEXT)"); }},
        DamageCase{
            "AnotherProgramsDatabase",
            [](const fs::path& file) { Db(file).Exec("CREATE TABLE scores(name TEXT, points INTEGER)"); }},
        // The first fails any read of the table; the second reads and only the quick check finds it.
        DamageCase{"DamagedTablePage", DamagedPage(2)}, DamageCase{"DamagedIndexPage", DamagedPage(3)}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(SqlitePrefsTest, MovingAsideNeverOverwritesAnEarlierCopy) {
    test::WriteFile(dir_ / "prefs.sqlite.corrupt-1", "first");
    test::WriteFile(file_, std::string(2000, '\x01'));
    // The write-ahead log has to move with its database; left behind, it would sit under the name
    // of the fresh file and the copy would lack it.
    test::WriteFile(dir_ / "prefs.sqlite-wal", "its log");
    {
        SqlitePrefs prefs(file_);
        // The closing quote pins the end of the name, so a suffix such as 20 would not match.
        EXPECT_TRUE(log_.HasPart("prefs.sqlite.corrupt-2'"));
    }
    EXPECT_EQ(test::ReadFile(dir_ / "prefs.sqlite.corrupt-1"), "first");
    EXPECT_EQ(test::ReadFile(dir_ / "prefs.sqlite.corrupt-2"), std::string(2000, '\x01'));
    EXPECT_EQ(test::ReadFile(dir_ / "prefs.sqlite.corrupt-2-wal"), "its log");
}

TEST_F(SqlitePrefsTest, UnwritableDirWarnsAndPlayGoesOnInMemory) {
    // A regular file in the place of the parent directory makes opening fail even for root, whom
    // directory permissions would not stop.
    fs::path blocker = dir_ / "blocker";
    test::WriteFile(blocker, "a regular file");
    fs::path file = blocker / "prefs.sqlite";

    SqlitePrefs prefs(file);
    EXPECT_FALSE(prefs.IsPersistent());
    EXPECT_EQ(WarningsWith("'" + file.string() + "'"), 1);

    prefs.SetInt("level", 4);
    prefs.DeleteKey("level");
    prefs.SetInt("coins", 9);
    prefs.Commit();
    EXPECT_EQ(prefs.GetInt("coins", 0), 9);
    EXPECT_FALSE(prefs.HasKey("level"));
    // Without a file there is nothing to retry, so a commit clears the pending changes instead of
    // letting them pile up.
    EXPECT_EQ(prefs.PendingChanges(), 0u);
    EXPECT_EQ(test::ReadFile(blocker), "a regular file");
    EXPECT_EQ(WarningsWith(""), 1);
}

TEST_F(SqlitePrefsTest, KeysAreStoredLiterally) {
    // Quotes, SQL fragments, a parameter name, LIKE wildcards, an empty key and non-ASCII bytes
    // would each betray a key pasted into a statement or altered on the way. The explicit length
    // 10 keeps the part after the NUL.
    const std::vector<std::string> keys = {
        "'",
        "\"",
        "'); DROP TABLE prefs; --",
        "x' OR '1'='1",
        "?1",
        "%_",
        "",
        std::string("nul\0inside", 10),
        "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87",
    };
    {
        SqlitePrefs prefs(file_);
        for (size_t i = 0; i < keys.size(); ++i) {
            prefs.SetInt(keys[i], static_cast<int32_t>(i) + 100);
        }
    }
    SqlitePrefs prefs(file_);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(prefs.GetInt(keys[i], -1), static_cast<int32_t>(i) + 100) << "key #" << i;
    }
    // A key cut at its NUL would turn up under this name.
    EXPECT_FALSE(prefs.HasKey("nul"));
    std::map<std::string, int64_t> rows = Db(file_).Rows();
    EXPECT_EQ(rows.size(), keys.size());
    EXPECT_EQ(rows.at("'); DROP TABLE prefs; --"), 102);
}

TEST_F(SqlitePrefsTest, RowsThatHoldNoInt32AreSkippedWithAWarning) {
    {
        Db db(file_);
        db.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
        // Integer affinity leaves 'abc' as text and 1.5 as a real, and 4294967296 is 2^32, which
        // would become 0 if simply truncated to 32 bits.
        db.Exec("INSERT INTO prefs VALUES ('good', 5), ('text', 'abc'), ('wide', 4294967296), ('real', 1.5)");
    }
    SqlitePrefs prefs(file_);
    EXPECT_TRUE(prefs.IsPersistent());
    EXPECT_EQ(prefs.GetInt("good", 0), 5);
    for (const char* key : {"text", "wide", "real"}) {
        EXPECT_FALSE(prefs.HasKey(key)) << key;
        EXPECT_EQ(WarningsWith(std::string("'") + key + "'"), 1) << key;
    }
    // Bad rows alone do not condemn the file: it stays in place, and setting such a key replaces
    // its row.
    EXPECT_FALSE(fs::exists(dir_ / "prefs.sqlite.corrupt-1"));

    prefs.SetInt("wide", 6);
    prefs.Commit();
    EXPECT_EQ(Db(file_).Rows().at("wide"), 6);
}

}  // namespace
}  // namespace th
