/*
 * Checks the rules for the saved coin count, vibration flag and level index against an in-memory
 * store. Most tests write a raw value, call Data, and then look at both the returned value and the
 * stored key, since a read that merely hides a bad value would differ from one that repairs it.
 * Fallbacks such as -7 and 12345 are values no case expects, so a missing key cannot pass for a
 * stored one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "engine/platform/Log.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/Services.h"
#include "game/core/Data.h"

namespace game {
namespace {

class DataTest : public ::testing::Test {
protected:
    void SetUp() override { th::Services::SetPrefs(&prefs); }
    // The service holds a pointer to this fixture's member, so it is cleared before the member is
    // destroyed.
    void TearDown() override { th::Services::SetPrefs(nullptr); }

    th::MemoryPrefs prefs;
};

TEST_F(DataTest, FreshInstallStartsAtTutorialWithNoCoinsAndVibrationOn) {
    EXPECT_EQ(Data::GetCurLevel(), 0);
    EXPECT_EQ(Data::GetCoin(), 0);
    EXPECT_TRUE(Data::IsVibOn());
    EXPECT_FALSE(prefs.HasKey("CUR_LEVEL") || prefs.HasKey("COIN") || prefs.HasKey("VIB"))
        << "reading must not write defaults";
}

// A payment is refused when the result would be below zero: 5 - 5 is accepted, 5 - 6 is not. Zero
// and gains are accepted even if the count stays negative, as with -3 + 2 = -1. A refusal leaves
// the store untouched and creates no key.
TEST_F(DataTest, UpdateCoinRefusesOnlyPaymentsThatEndNegative) {
    struct Case {
        std::optional<int32_t> stored;
        int32_t num;
        bool accepted;
        std::optional<int32_t> after;
    };
    const Case cases[] = {
        {5, -5, true, 0},
        {5, -6, false, 5},
        {std::nullopt, 7, true, 7},
        {std::nullopt, -1, false, std::nullopt},
        {-3, -1, false, -3},
        {-3, 0, true, -3},
        {-3, 2, true, -1},
        // The count never wraps: a gain past INT_MAX stops there, and a payment from a count that is
        // already as low as it goes stays refused instead of landing positive.
        {INT_MAX - 40, 39, true, INT_MAX - 1},
        {INT_MAX - 40, 41, true, INT_MAX},
        {INT_MAX, INT_MAX, true, INT_MAX},
        {INT_MIN, -1, false, INT_MIN},
        {INT_MIN, INT_MAX, true, -1},
        {0, INT_MIN, false, 0},
        {INT_MAX, INT_MIN, false, INT_MAX},
    };
    for (const Case& c : cases) {
        // Without this the cases with no stored value would see the previous case's count.
        prefs.Clear();
        if (c.stored) {
            prefs.SetInt("COIN", *c.stored);
        }
        SCOPED_TRACE(::testing::Message()
                     << "stored " << (c.stored ? std::to_string(*c.stored) : "none") << ", num " << c.num);
        EXPECT_EQ(Data::UpdateCoin(c.num), c.accepted);
        EXPECT_EQ(prefs.HasKey("COIN"), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(prefs.GetInt("COIN", 12345), *c.after);
            EXPECT_EQ(Data::GetCoin(), *c.after);
        }
    }
}

TEST_F(DataTest, VibrationIsOnOnlyForStoredOne) {
    const std::pair<int32_t, bool> cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (auto [stored, on] : cases) {
        prefs.SetInt("VIB", stored);
        EXPECT_EQ(Data::IsVibOn(), on) << "VIB " << stored;
    }
    Data::SetVib(false);
    EXPECT_EQ(prefs.GetInt("VIB", -7), 0);
    EXPECT_FALSE(Data::IsVibOn());
    Data::SetVib(true);
    EXPECT_EQ(prefs.GetInt("VIB", -7), 1);
    EXPECT_TRUE(Data::IsVibOn());
}

// A missing key counts as 0, so two calls store 2. Unlike the coins, the index wraps at INT_MAX.
// That result is read straight from the store because GetCurLevel would rewrite a negative index
// to 0.
TEST_F(DataTest, UpLevelCountsFromTheStoredLevel) {
    Data::UpLevel();
    Data::UpLevel();
    EXPECT_EQ(prefs.GetInt("CUR_LEVEL", -7), 2);
    EXPECT_EQ(Data::GetCurLevel(), 2);

    prefs.SetInt("CUR_LEVEL", INT_MAX);
    Data::UpLevel();
    EXPECT_EQ(prefs.GetInt("CUR_LEVEL", -7), INT_MIN);
}

TEST_F(DataTest, ASavedLevelBelowZeroIsRepairedToTheTutorial) {
    for (const int32_t stored : {-1, INT_MIN}) {
        // A new sink for each value, so exactly one entry means one warning for this repair.
        th::MemoryLogSink log;
        prefs.SetInt("CUR_LEVEL", stored);
        EXPECT_EQ(Data::GetCurLevel(), 0);
        EXPECT_EQ(prefs.GetInt("CUR_LEVEL", -7), 0) << "rewritten, not only read as 0";
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, th::LogLevel::Warning);
        EXPECT_NE(log.Entries()[0].text.find(std::to_string(stored)), std::string::npos);
    }
}

}  // namespace
}  // namespace game
