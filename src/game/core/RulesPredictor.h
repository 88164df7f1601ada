#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/core/LevelRules.h"

namespace game {

/// Plays a route on a level by the rules alone, without physics: what each landing does to the crowd
/// and how the level ends.
///
/// A route is, as for the playtest driver, the neighbour index chosen on each platform in turn, from the
/// start platform on. The rules applied, in order of a landing on an ordinary platform: its diamond pays
/// (first landing only); its gate turns the crowd of n into the gate's result in 32-bit two's complement
/// (`Add` n + v, `Sub` 0 when v > n else n - v, `Multiply` n x v), kept within 0 and the crowd limit
/// (`Data::CROWD_LIMIT`), and the crowd is then made that size
/// the way the troop does it (a result below the crowd kills min(n - result, n), so a negative result
/// empties it); then with an enemy group of e: the crowd wins the clash only when n > e, every pair
/// dies and n - e survive; the platform stays afloat while it carries at most its capacity, the fight
/// allowance keeping it up while |n - e| fits; survivors or a crowd above capacity sink it. On the boss
/// platform each soldier costs the boss one health point; the level is won when the boss's health
/// reaches 0 (also with the last soldier), lost when the crowd is used up first. A jump whose ground
/// track crosses an unused bonus pin trigger adds the bonus of the chosen zone before its landing, up to
/// the crowd limit. A route only names neighbours some aim heading selects (see `LevelRules::CanAim`).
class RulesPredictor {
public:
    enum class Result { None, Pass, Over };
    enum class Loss { None, Sunk, Outnumbered, BossWon };

    struct Landing {
        std::string platform;
        int index = -1;     ///< into `LevelRules::platforms`
        int32_t crowd = 0;  ///< the crowd when the platform released it, or the crowd at the end
        bool released = false;
    };
    struct Prediction {
        Result result = Result::None;
        Loss loss = Loss::None;
        int32_t crowd = 0;  ///< soldiers at the end
        int32_t coins = 0;  ///< coins from diamonds
        std::vector<Landing> landings;
        std::optional<float> bossHp;  ///< the boss's health left when the route met it, or at load
        int64_t bossExchanges = 0;    ///< soldiers the boss fight took, one each half second
        std::vector<int32_t> pinBonus;
        /// For each use of the pin meter: frames to wait after it appears before the tap that stops the
        /// pin in the zone asked for (-1: the sweep never reaches it).
        std::vector<int> pinTapFrames;
        /// Jumps of the route that crossed a pin trigger, by route entry (0 = the first jump).
        std::vector<int> pinJumps;
        std::string problem;   ///< why the route cannot be played: an index past a neighbour list, ...
        size_t jumpsUsed = 0;  ///< route entries taken before the level was decided or stuck
    };

    explicit RulesPredictor(const LevelRules& rules) : rules_(rules) {}

    /// Plays `route`; `pinZones` names the zone (0 to 3) stopped on each use of the pin meter in turn
    /// (a use beyond the list stops in zone 0). The pin is taken to stop in the middle of its longest run
    /// through that zone (see `TapFramesForZone`), and the next use sweeps on from there.
    Prediction Predict(const std::vector<int>& route, const std::vector<int>& pinZones = {}) const;

    /// The crowd after a gate: 32-bit arithmetic as the gate computes it, then the troop's own way of
    /// reaching that size.
    static int32_t CrowdAfterGate(int32_t crowd, const LevelRules::Gate& gate);
    /// Hits that kill a boss of `hp` (1 a hit, down to 0 or below), or -1 when it never dies (hp <= 0).
    static int64_t BossHits(float hp);

    /// The pin's place after `moves` steps of its sweep from the meter's state in `meter` (which is
    /// advanced); the sweep stops exactly on an end and turns there.
    static float SweepPin(LevelRules::PinMeter& meter, int moves);
    /// The zone (0 to 3) holding pin value `x`; a pin on a boundary is in the zone to its right.
    static int ZoneOf(const LevelRules::PinMeter& meter, float x);
    /// Frames to wait before the tap so that the pin stops in `zone`, from the meter's state: the middle
    /// of the longest run of frames (within two sweeps) during which the pin stays in that zone, so that a
    /// few frames more or less stop it there too. -1 when the sweep never reaches the zone.
    static int TapFramesForZone(const LevelRules::PinMeter& meter, int zone);

    static const char* ResultName(Result r);
    static const char* LossName(Loss l);

private:
    const LevelRules& rules_;
};

}  // namespace game
