/*
 * Checks the model that predicts a run from a level's rules and a list of jump choices, with no
 * scene involved. A landing applies the gate first, then the clash with the enemies, then the
 * capacity, and a run that reaches the boss trades soldiers for its health one to one. Most cases
 * use Chain, where only the middle platform varies, and read the landings to see where a run
 * stopped and with how many soldiers. The other tests cover branches, choices that cannot be made,
 * and the pin meter that adds soldiers during a jump.
 */
#include "game/core/RulesPredictor.h"

#include <climits>
#include <optional>

#include <gtest/gtest.h>

#include "game/core/Data.h"

namespace game {
namespace {

using Result = RulesPredictor::Result;
using Loss = RulesPredictor::Loss;

// Neighbours are indexes into the platform list of the rules, and a jump choice is a position in
// this neighbour list, so their order matters.
LevelRules::Platform Plain(const std::string& name, int32_t capacity, std::vector<int> neighbours) {
    LevelRules::Platform p;
    p.name = name;
    p.maxVolume = capacity;
    p.neighbours = std::move(neighbours);
    p.radis = 1.0f;
    return p;
}

/// Start (capacity 1000) -> Test -> Boss: the middle platform is the one a case is about.
LevelRules Chain(int32_t crowd, LevelRules::Platform test, float bossHp = 1.0f) {
    LevelRules rules;
    rules.platforms.push_back(Plain("Start", 1000, {1}));
    // Name, neighbours and position are overwritten here, so a case needs to set only the
    // capacity, the gate and the enemies.
    test.name = "Test";
    test.neighbours = {2};
    test.position = {0, 0, 8};
    rules.platforms.push_back(std::move(test));
    // Capacity 0 does not sink a crowd that lands on the boss: the cases below bring up to 50
    // soldiers here and still get a fight.
    LevelRules::Platform boss = Plain("Boss", 0, {});
    boss.isBoss = true;
    boss.position = {0, 0, 16};
    rules.platforms.push_back(boss);
    rules.start = 0;
    rules.startCrowd = crowd;
    rules.bossHp = bossHp;
    return rules;
}

TEST(RulesPredictorTest, GateResultsWrapAsThe32BitGameComputesThem) {
    struct Case {
        int32_t crowd;
        MultipleType type;
        int32_t value;
        int32_t expected;
    };
    // The wrap comes before the limits at both ends. Computed in a wider type, 2^30 x 2 would end
    // at the crowd limit instead of 0, so a change of integer width shows up in these rows.
    const Case cases[] = {
        {10, MultipleType::Add, 5, 15},
        {10, MultipleType::Sub, 4, 6},
        {10, MultipleType::Sub, 10, 0},
        {10, MultipleType::Sub, 12, 0},
        {10, MultipleType::Multiply, 3, 30},
        {0, MultipleType::Multiply, 2, 0},
        {10, MultipleType::Add, -20, 0},            // a negative size empties the crowd
        {10, MultipleType::Sub, -5, 15},            // taking away a negative number adds
        {65536, MultipleType::Multiply, 65536, 0},  // 2^32 wraps to 0
        // 2^30 x 2 wraps to INT_MIN, a result below nobody: the crowd is emptied.
        {1 << 30, MultipleType::Multiply, 2, 0},
        {1, MultipleType::Add, INT_MAX, 0},  // 1 + INT_MAX wraps negative the same way
        {3, MultipleType::Multiply, -1, 0},
        // Past the crowd limit: the limit.
        {Data::CROWD_LIMIT, MultipleType::Multiply, 2, Data::CROWD_LIMIT},
        {Data::CROWD_LIMIT - 1, MultipleType::Add, 1, Data::CROWD_LIMIT},
        {Data::CROWD_LIMIT, MultipleType::Add, 1, Data::CROWD_LIMIT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RulesPredictor::CrowdAfterGate(c.crowd, {c.type, c.value}), c.expected)
            << c.crowd << " through " << static_cast<int>(c.type) << " " << c.value;
    }
}

TEST(RulesPredictorTest, LandingsFollowTheClashAndTheCapacityRules) {
    struct Case {
        const char* what;
        int32_t crowd;
        // An absent gate leaves the crowd as it is. Absent enemies mean no clash at all, which
        // differs from a group of 0: that one still beats a crowd of 0, since a tie is lost.
        std::optional<LevelRules::Gate> gate;
        std::optional<int32_t> enemies;
        int32_t capacity;
        Result result;
        Loss loss;
        int32_t crowdAfter;
        bool released;
    };
    // Where there is a clash, the survivors are held against the capacity, not the soldiers who
    // landed: 15 against 8 leaves 7 on a platform for 10 and holds, while 15 against 4 leaves 11
    // and sinks. A gate counts before that, so 6 doubled to 12 is too many for 10.
    const Case cases[] = {
        {"exactly full", 10, {}, {}, 10, Result::Pass, Loss::None, 10, true},
        {"one too many", 11, {}, {}, 10, Result::Over, Loss::Sunk, 11, false},
        {"gate overloads",
         6,
         LevelRules::Gate{MultipleType::Multiply, 2},
         {},
         10,
         Result::Over,
         Loss::Sunk,
         12,
         false},
        {"allowance holds, 7 survive", 15, {}, 8, 10, Result::Pass, Loss::None, 7, true},
        {"difference too big to hold", 15, {}, 4, 10, Result::Over, Loss::Sunk, 11, false},
        {"far too many", 30, {}, 8, 10, Result::Over, Loss::Sunk, 22, false},
        {"survivors above capacity sink it", 12, {}, 1, 10, Result::Over, Loss::Sunk, 11, false},
        {"won clash, under capacity", 8, {}, 5, 20, Result::Pass, Loss::None, 3, true},
        {"as many as the enemies", 5, {}, 5, 20, Result::Over, Loss::Outnumbered, 0, false},
        {"fewer than the enemies", 3, {}, 5, 20, Result::Over, Loss::Outnumbered, 0, false},
        {"gate first, then the fight", 4, LevelRules::Gate{MultipleType::Multiply, 3}, 6, 20, Result::Pass,
         Loss::None, 6, true},
        {"empty group, empty crowd", 5, LevelRules::Gate{MultipleType::Sub, 9}, 0, 20, Result::Over,
         Loss::Outnumbered, 0, false},
        {"empty group, some crowd", 5, {}, 0, 20, Result::Pass, Loss::None, 5, true},
    };
    for (const Case& c : cases) {
        LevelRules::Platform test = Plain("", c.capacity, {});
        test.gate = c.gate;
        test.hasEnemyGroup = c.enemies.has_value();
        test.enemies = c.enemies.value_or(0);
        const LevelRules rules = Chain(c.crowd, test);
        const RulesPredictor::Prediction p = RulesPredictor(rules).Predict({0, 0});
        // Landing 0 is the start and landing 1 the platform under test, so two entries must exist
        // before the second is read.
        ASSERT_GE(p.landings.size(), 2u) << c.what;
        EXPECT_EQ(p.landings[1].crowd, c.crowdAfter) << c.what;
        EXPECT_EQ(p.landings[1].released, c.released) << c.what;
        EXPECT_EQ(p.loss, c.loss) << c.what;
        if (c.result == Result::Over) {
            EXPECT_EQ(p.result, Result::Over) << c.what;
            // A lost landing ends the run, so no entry for the boss may follow.
            EXPECT_EQ(p.landings.size(), 2u) << c.what;
        } else {
            EXPECT_EQ(p.landings.size(), 3u) << c.what;  // on to the boss of 1 point
            // The boss has a single health point here, so one survivor is enough to win.
            EXPECT_EQ(p.result, c.crowdAfter >= 1 ? Result::Pass : Result::Over) << c.what;
        }
    }
}

TEST(RulesPredictorTest, EachSoldierCostsTheBossOnePoint) {
    struct Case {
        int32_t crowd;
        float hp;
        Result result;
        int32_t left;
        float bossLeft;
    };
    // The boss falls when a hit takes its health from above zero to zero or below, and the health
    // is then reported as 0: five hits bring 4.5 to -0.5, shown as 0. A boss that starts at 0
    // never makes that crossing, so 50 soldiers leave it at -50 and lose.
    const Case cases[] = {
        {40, 30.0f, Result::Pass, 10, 0.0f}, {20, 30.0f, Result::Over, 0, 10.0f},
        {30, 30.0f, Result::Pass, 0, 0.0f},   // the last point goes with the last soldier: still won
        {5, 4.5f, Result::Pass, 0, 0.0f},     // 4.5, 3.5, ..., -0.5: five hits
        {50, 0.0f, Result::Over, 0, -50.0f},  // a boss without health never dies
        {0, 3.0f, Result::Over, 0, 3.0f},     // nobody to start the fight
    };
    for (const Case& c : cases) {
        const LevelRules rules = Chain(c.crowd, Plain("", 1000, {}), c.hp);
        const RulesPredictor::Prediction p = RulesPredictor(rules).Predict({0, 0});
        EXPECT_EQ(p.result, c.result) << c.crowd << " vs " << c.hp;
        EXPECT_EQ(p.loss, c.result == Result::Over ? Loss::BossWon : Loss::None) << c.crowd << " vs " << c.hp;
        EXPECT_EQ(p.crowd, c.left) << c.crowd << " vs " << c.hp;
        // The boss's health is optional in a prediction, so it is checked before it is read.
        ASSERT_TRUE(p.bossHp.has_value());
        EXPECT_FLOAT_EQ(*p.bossHp, c.bossLeft) << c.crowd << " vs " << c.hp;
    }
}

TEST(RulesPredictorTest, BranchesSinkTheNeighboursLeftBehindAndDiamondsPayOnce) {
    // Start -> {A (diamond 12 coins), B}; A -> {B, Boss}: leaving Start for A sinks B.
    LevelRules rules;
    rules.platforms.push_back(Plain("Start", 100, {1, 2}));
    rules.platforms.push_back(Plain("A", 100, {2, 3}));
    rules.platforms[1].diamondCoins = 12;
    rules.platforms.push_back(Plain("B", 100, {3}));
    LevelRules::Platform boss = Plain("Boss", 0, {});
    boss.isBoss = true;
    rules.platforms.push_back(boss);
    rules.platforms[1].position = {-4, 0, 8};
    rules.platforms[2].position = {4, 0, 8};
    rules.platforms[3].position = {0, 0, 16};
    rules.start = 0;
    rules.startCrowd = 10;
    rules.bossHp = 3.0f;
    const RulesPredictor predictor(rules);

    // Choice 0 on Start is A and choice 1 on A is the boss. Ten soldiers against 3 points leave 7,
    // and the 12 coins come from landing on A.
    const RulesPredictor::Prediction won = predictor.Predict({0, 1});
    EXPECT_EQ(won.result, Result::Pass);
    EXPECT_EQ(won.crowd, 7);
    EXPECT_EQ(won.coins, 12);
    EXPECT_TRUE(won.problem.empty());

    // Choice 0 on A is B, which sank when the crowd left Start for A. Such a choice is neither a
    // win nor a loss, so the result stays None and the problem text tells why.
    const RulesPredictor::Prediction gone = predictor.Predict({0, 0});
    EXPECT_EQ(gone.result, Result::None);
    EXPECT_NE(gone.problem.find("gone"), std::string::npos) << gone.problem;

    // Start has the choices 0 and 1 only, so 2 lies past the end of its list.
    const RulesPredictor::Prediction pastList = predictor.Predict({2});
    EXPECT_NE(pastList.problem.find("has 2 neighbours"), std::string::npos) << pastList.problem;

    // The choices run out on B. The crowd stands there released and could go on, so the run has no
    // result yet.
    const RulesPredictor::Prediction stuck = predictor.Predict({1});
    EXPECT_EQ(stuck.result, Result::None);
    EXPECT_EQ(stuck.landings.size(), 2u);
    EXPECT_TRUE(stuck.landings.back().released);

    // B grown so wide, seen from Start, that its window covers all of A's: no heading selects A.
    rules.platforms[2].position = {-3, 0, 9};
    // Seen from Start, A with radius 1 at (-4, 8) spans about 20 to 33 degrees toward negative x.
    // B with radius 4 at (-3, 9) spans from about 7 degrees on the other side to 43 on this one,
    // so A lies wholly inside it.
    rules.platforms[2].radis = 4.0f;
    EXPECT_FALSE(rules.CanAim(0, 0));
    EXPECT_TRUE(rules.CanAim(0, 1));
    const RulesPredictor::Prediction covered = RulesPredictor(rules).Predict({0, 1});
    EXPECT_EQ(covered.result, Result::None);
    EXPECT_NE(covered.problem.find("no heading on platform 'Start' selects neighbour 0"), std::string::npos)
        << covered.problem;
}

TEST(RulesPredictorTest, ThePinMeterAddsTheChosenZonesBonusOnTheJumpOverItsTrigger) {
    // Ten soldiers face 30 points, so the zone decides the fight: a bonus of 10 makes 20 and
    // loses, a bonus of 20 makes 30 and just wins, as a tie with the boss counts as won.
    LevelRules rules = Chain(10, Plain("", 100, {}), 30.0f);
    rules.platforms[1].position = {0, 0, 8};
    rules.platforms[2].position = {0, 0, 16};
    rules.pinTriggers.push_back({{-1.0f, 11.0f}, {1.0f, 12.0f}});  // between Test and Boss
    LevelRules::PinMeter meter;
    // A mark is the lower end of its zone, and bonus i belongs to the zone that starts at mark i.
    meter.marks = {-210, -100, 0, 100};
    meter.bonus = {10, 20, 50, 40};
    rules.pinMeter = meter;
    const RulesPredictor predictor(rules);

    const int32_t expected[] = {10, 20, 50, 40};
    for (int zone = 0; zone < 4; ++zone) {
        const RulesPredictor::Prediction p = predictor.Predict({0, 0}, {zone});
        ASSERT_EQ(p.pinBonus.size(), 1u) << zone;
        EXPECT_EQ(p.pinBonus[0], expected[zone]) << zone;
        // Jumps count from 0, so the one from the middle platform to the boss is jump 1.
        EXPECT_EQ(p.pinJumps, std::vector<int>{1}) << zone;
        EXPECT_GE(p.pinTapFrames[0], 0) << zone;
        // 10 + bonus soldiers against 30 points.
        EXPECT_EQ(p.result, 10 + expected[zone] >= 30 ? Result::Pass : Result::Over) << zone;
    }

    // The tap frames stop the pin in the middle of a run through the zone: a frame either side too.
    for (int zone = 0; zone < 4; ++zone) {
        const int frames = RulesPredictor::TapFramesForZone(meter, zone);
        for (int moves = frames - 1; moves <= frames + 1; ++moves) {
            // SweepPin moves the pin of the meter it is given, so every try starts from a fresh
            // copy.
            LevelRules::PinMeter m = meter;
            EXPECT_EQ(RulesPredictor::ZoneOf(m, RulesPredictor::SweepPin(m, moves)), zone)
                << zone << " " << moves;
        }
    }

    // A jump that passes beside the trigger meets no meter.
    rules.pinTriggers[0] = {{3.0f, 11.0f}, {5.0f, 12.0f}};
    // The jump runs along x = 0 and the box now begins at x = 3. The zone passed in goes unused
    // and no bonus is recorded.
    EXPECT_TRUE(RulesPredictor(rules).Predict({0, 0}, {2}).pinBonus.empty());
}

TEST(RulesPredictorTest, ThePinStopsExactlyOnItsEndsAndTurns) {
    LevelRules::PinMeter m;
    m.x = 0.0f;
    m.speed = 4.0f;
    // The meter keeps its place and direction between calls. 52 moves of 4 reach 208, the next
    // would reach 212 but is held at 210, and the one after turns back to 206.
    EXPECT_FLOAT_EQ(RulesPredictor::SweepPin(m, 52), 208.0f);
    EXPECT_FLOAT_EQ(RulesPredictor::SweepPin(m, 1), 210.0f);
    EXPECT_FLOAT_EQ(RulesPredictor::SweepPin(m, 1), 206.0f);
    m.marks = {-210, -100, 0, 100};
    // A zone includes its own mark: exactly -100 is already zone 1, not the end of zone 0.
    EXPECT_EQ(RulesPredictor::ZoneOf(m, -150.0f), 0);
    EXPECT_EQ(RulesPredictor::ZoneOf(m, -100.0f), 1);
    EXPECT_EQ(RulesPredictor::ZoneOf(m, 0.0f), 2);
    EXPECT_EQ(RulesPredictor::ZoneOf(m, 100.0f), 3);
}

}  // namespace
}  // namespace game
