#pragma once

#include <cstdint>
#include <string_view>

namespace game {

/// The saved progress (level reached, coins, vibration switch) and the names and timings that several
/// parts of the game must agree on.
///
/// Nothing is kept in memory: every read and write goes straight to the persistent store
/// (`th::Services::GetPrefs()`), so the values read are always the stored ones. All stored values are
/// 32-bit signed integers; the level index wraps as two's complement, the coins saturate. Main thread only;
/// never instantiated.
class Data {
public:
    Data() = delete;

    /// Physics layer of every soldier.
    static constexpr std::string_view LAY_People = "People";
    static constexpr std::string_view LAY_WATER = "Water";
    /// Tag of every soldier.
    static constexpr std::string_view TAG_People = "People";
    static constexpr std::string_view TAG_BOSS = "Boss";
    /// Tag of the player's carrier.
    static constexpr std::string_view TAG_PLAYER = "Player";
    static constexpr std::string_view TAG_MULTIPLE = "Multiple";
    static constexpr std::string_view TAH_WATER = "Water";

    /// The most soldiers the player's crowd may hold. Gates, the bonus pin meter and every other way of
    /// adding soldiers stop there (with a warning), so that a designer value can never make a frame
    /// too slow to play or the crowd too large for memory. bench_crowd (BM_GateGrowsTheCrowd/2000 and
    /// BM_CrowdScaling) keeps a headless frame of this many, packed on a shipped platform or walking,
    /// within 2 ms on a desktop core.
    static constexpr int32_t CROWD_LIMIT = 2000;

    /// Seconds one jump from platform to platform lasts; the jump animation is timed to it.
    static inline float JumpDuration = 1.0f;

    /// Coins collected over all levels ("COIN", 0 when absent).
    static int32_t GetCoin();
    /// Adds `num` (negative: a payment) to the coins. A payment that would leave the count negative is
    /// refused: nothing is stored and the result is false. Anything else stores the sum and returns
    /// true, so a gain is always accepted, even onto a negative count (a damaged store). The count never
    /// wraps: a gain stops at INT32_MAX.
    static bool UpdateCoin(int32_t num);

    /// True exactly when the stored "VIB" (1 when absent) is 1.
    static bool IsVibOn();
    /// Stores 1 (on) or 0 (off) under "VIB".
    static void SetVib(bool isOpen);

    /// Saved level index ("CUR_LEVEL", 0 when absent; 0 is the tutorial). A stored index below 0 (a
    /// damaged store, or `UpLevel` wrapped past INT32_MAX) has no level: it is logged as a warning,
    /// rewritten as 0 and read as 0, so that the tutorial plays.
    static int32_t GetCurLevel();
    /// Stores the saved level index plus one (wrapping).
    static void UpLevel();

    /// The stored keys of the level index and the coins, for tools that read the save file itself.
    static constexpr std::string_view CurLevelKey() { return CUR_LEVEL; }
    static constexpr std::string_view CoinKey() { return COIN; }

private:
    static constexpr std::string_view VIB = "VIB";
    static constexpr std::string_view COIN = "COIN";
    static constexpr std::string_view CUR_LEVEL = "CUR_LEVEL";
    static constexpr int32_t INIT_LEVEL = 0;
};

}  // namespace game
