/*
 * Runs the same behaviour checks against the in-memory, SQLite and file-backed preferences through
 * their common Prefs interface. The fixture makes a store of the type under test in its own
 * temporary folder, and the tests then use only the interface.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/platform/FilePrefs.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/SqlitePrefs.h"
#include "support/TempDir.h"

namespace th {
namespace {

// What every Prefs must do, whatever it stores into.
template <typename T>
class PrefsContractTest : public testing::Test {
protected:
    // The stores with a file get a path in dir_, and other types are default-constructed. The
    // branches are chosen at compile time, so a type without a path constructor still compiles. A
    // new type that needs a path must get its own branch.
    std::unique_ptr<Prefs> Make() {
        if constexpr (std::is_same_v<T, SqlitePrefs>) {
            return std::make_unique<SqlitePrefs>(dir_ / "prefs.sqlite");
        } else if constexpr (std::is_same_v<T, FilePrefs>) {
            return std::make_unique<FilePrefs>(dir_ / "prefs.bin");
        } else {
            return std::make_unique<T>();
        }
    }

    // As a fixture member it outlives the store, which is local to the test body.
    test::TempDir dir_;
};

using PrefsTypes = testing::Types<MemoryPrefs, SqlitePrefs, FilePrefs>;
// Each typed test below is run once per type in the list. They call this->Make() because the base
// class depends on the type parameter.
TYPED_TEST_SUITE(PrefsContractTest, PrefsTypes);

TYPED_TEST(PrefsContractTest, EmptyStoreReadsTheCallersDefault) {
    std::unique_ptr<Prefs> prefs = this->Make();
    EXPECT_FALSE(prefs->HasKey("level"));
    EXPECT_EQ(prefs->GetInt("level", 7), 7);
    // A second default shows that the first read did not store its fallback.
    EXPECT_EQ(prefs->GetInt("level", -3), -3);
    prefs->DeleteKey("level");
    prefs->Commit();
    EXPECT_FALSE(prefs->HasKey("level"));
}

TYPED_TEST(PrefsContractTest, SetOverwriteDeleteAndSetAgain) {
    std::unique_ptr<Prefs> prefs = this->Make();
    prefs->SetInt("coins", 10);
    EXPECT_TRUE(prefs->HasKey("coins"));
    EXPECT_EQ(prefs->GetInt("coins", 0), 10);

    prefs->Commit();
    // Overwrites a value that is already committed, with the lowest 32-bit number to show that the
    // full range is kept.
    prefs->SetInt("coins", std::numeric_limits<int32_t>::min());
    EXPECT_EQ(prefs->GetInt("coins", 0), std::numeric_limits<int32_t>::min());

    prefs->DeleteKey("coins");
    // The delete must show before the Commit, and must still hold after it.
    EXPECT_FALSE(prefs->HasKey("coins"));
    EXPECT_EQ(prefs->GetInt("coins", 5), 5);
    prefs->Commit();
    EXPECT_FALSE(prefs->HasKey("coins"));

    prefs->SetInt("coins", 3);
    prefs->Commit();
    EXPECT_EQ(prefs->GetInt("coins", 0), 3);
}

}  // namespace
}  // namespace th
