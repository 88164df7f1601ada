/*
 * Checks how integer preferences survive in a binary file. Set and delete calls change the values
 * in memory, and Commit or the destructor writes pending changes through a temporary file and then
 * calls the persist hook. Damaged files are moved aside under a numbered name, and failed writes
 * keep the changes pending for a later Commit. Most checks reopen the file with a second object to
 * see what was really stored.
 */
#include "engine/platform/FilePrefs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/platform/Log.h"
#include "support/TempDir.h"

namespace th {
namespace {

namespace fs = std::filesystem;

class FilePrefsTest : public testing::Test {
protected:
    int Warnings() const {
        int count = 0;
        for (const MemoryLogSink::Entry& entry : log_.Entries()) {
            count += entry.level == LogLevel::Warning ? 1 : 0;
        }
        return count;
    }

    test::TempDir dir_;
    // Built from dir_, so it must stay declared after it.
    fs::path file_ = dir_ / "prefs.bin";
    MemoryLogSink log_;
};

TEST_F(FilePrefsTest, ValuesAndOddKeysSurviveReopenAndCommitsTellTheStorage) {
    // Six bytes with an embedded zero, a newline and both quotes, then a byte that is not valid
    // UTF-8. Keys must be stored by length, not as text.
    const std::string oddKey = std::string("a\0b\n'\"", 6) + "\xff";
    // Declared outside the block because the destructor's commit calls the hook once more.
    int persisted = 0;
    {
        FilePrefs prefs(file_);
        prefs.SetPersistHook([&persisted] { ++persisted; });
        prefs.SetInt("CUR_LEVEL", 3);
        prefs.SetInt("lowest", std::numeric_limits<int32_t>::min());
        prefs.SetInt(oddKey, -1);
        prefs.SetInt("gone", 9);
        prefs.Commit();
        EXPECT_EQ(persisted, 1);
        prefs.Commit();  // nothing changed: no write, no call
        // Setting the value a key already has does not count as a change, so the next Commit has
        // nothing to write.
        prefs.SetInt("CUR_LEVEL", 3);
        prefs.Commit();
        EXPECT_EQ(persisted, 1);
        prefs.DeleteKey("gone");
    }  // the destructor commits the delete
    EXPECT_EQ(persisted, 2);
    FilePrefs reopened(file_);
    EXPECT_EQ(reopened.GetInt("CUR_LEVEL", 0), 3);
    EXPECT_EQ(reopened.GetInt("lowest", 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(reopened.GetInt(oddKey, 0), -1);
    EXPECT_FALSE(reopened.HasKey("gone"));
    EXPECT_FALSE(fs::exists(dir_ / "prefs.bin.tmp"));
    EXPECT_EQ(Warnings(), 0);
}

struct DamageCase {
    const char* name;
    std::string bytes;
};

class FilePrefsDamageTest : public FilePrefsTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(FilePrefsDamageTest, DamagedFileIsMovedAsideAndPlayStartsFromDefaults) {
    // With number 1 taken, the damaged file must get number 2 and the earlier copy must stay
    // untouched.
    test::WriteFile(dir_ / "prefs.bin.corrupt-1", "an earlier copy");
    test::WriteFile(file_, GetParam().bytes);
    {
        FilePrefs prefs(file_);
        EXPECT_TRUE(prefs.IsPersistent());
        EXPECT_FALSE(prefs.HasKey("CUR_LEVEL"));
        EXPECT_EQ(Warnings(), 1);
        EXPECT_TRUE(log_.HasPart("prefs.bin.corrupt-2'"));
        // The destructor writes this to a fresh file at the original path, which the last check
        // reads back.
        prefs.SetInt("CUR_LEVEL", 4);
    }
    EXPECT_EQ(test::ReadFile(dir_ / "prefs.bin.corrupt-1"), "an earlier copy");
    EXPECT_EQ(test::ReadFile(dir_ / "prefs.bin.corrupt-2"), GetParam().bytes);
    EXPECT_EQ(FilePrefs(file_).GetInt("CUR_LEVEL", 0), 4);
}

// One good entry: "THP1", count 1, key length 1, "k", value 7.
const std::string kGood = std::string("THP1\x01\0\0\0\x01\0\0\0k\x07\0\0\0", 17);

// Truncated cuts the 17 good bytes to 15, in the middle of the value. KeyPastTheEnd claims a key
// of 2,147,483,647 bytes and HugeCount claims 4,294,967,295 entries, with nothing following
// either, so sizes must be checked against the bytes at hand. Literals that contain zeros need
// their explicit lengths.
INSTANTIATE_TEST_SUITE_P(
    FilePrefs, FilePrefsDamageTest,
    testing::Values(DamageCase{"Empty", ""}, DamageCase{"OtherFormat", "SQLite format 3"},
                    DamageCase{"Truncated", kGood.substr(0, kGood.size() - 2)},
                    DamageCase{"TrailingBytes", kGood + "x"},
                    DamageCase{"KeyPastTheEnd", std::string("THP1\x01\0\0\0\xff\xff\xff\x7f", 12)},
                    DamageCase{"HugeCount", std::string("THP1\xff\xff\xff\xff", 8)}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(FilePrefsTest, FailingCommitsWarnOnceKeepTheChangesAndRecover) {
    FilePrefs prefs(file_);
    prefs.SetInt("COIN", 5);
    // A folder (not empty, so nothing removes it) where the temporary file goes makes every write fail.
    fs::create_directories(dir_ / "prefs.bin.tmp");
    test::WriteFile(dir_ / "prefs.bin.tmp" / "keep", "x");
    // Commit is called repeatedly, as once per frame, and must not add a warning for each failure.
    for (int frame = 0; frame < 3; ++frame) {
        prefs.Commit();
    }
    EXPECT_EQ(Warnings(), 1);
    EXPECT_TRUE(prefs.HasPending());
    EXPECT_EQ(prefs.GetInt("COIN", 0), 5);
    fs::remove_all(dir_ / "prefs.bin.tmp");
    // No new SetInt is needed: the change that failed to be written is still pending.
    prefs.Commit();
    EXPECT_FALSE(prefs.HasPending());
    EXPECT_EQ(FilePrefs(file_).GetInt("COIN", 0), 5);
}

TEST_F(FilePrefsTest, UnusableFolderKeepsPlayInMemory) {
    // The parent of the prefs path is a regular file, so no folder can be made there.
    test::WriteFile(dir_ / "blocker", "a regular file");
    FilePrefs prefs(dir_ / "blocker" / "prefs.bin");
    EXPECT_FALSE(prefs.IsPersistent());
    prefs.SetInt("COIN", 1);
    prefs.Commit();
    EXPECT_EQ(prefs.GetInt("COIN", 0), 1);
    EXPECT_EQ(Warnings(), 1);
}

}  // namespace
}  // namespace th
