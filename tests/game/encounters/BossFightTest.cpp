/*
 * Plays boss fights frame by frame and checks their pace, their outcome and the way a beaten boss
 * leaves. Boss and troop register with the fight system during the first frame, which is why the
 * tests run one before they act. A fight then begins through an attack, through contact with the
 * boss's trigger volume or by a direct call, and takes one soldier and one health point every half
 * second until a side is used up. Other tests call the boss directly to look at its flash, its
 * death and its choice of target. Frames last 1/60 of a second, and the frame counts rest on that.
 */
#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/encounters/Boss.h"
#include "game/encounters/EncounterFixture.h"
#include "game/encounters/FightSystem.h"

namespace game::testing {
namespace {

// Has to equal the material colour in MakeBoss's template, because the tests compare colours for
// equality. kDieColor is tied to the template's dieColor in the same way.
constexpr th::Color kSkin{0.2f, 0.6f, 0.3f, 1.0f};
constexpr th::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr th::Color kDieColor{1.0f, 0.0f, 0.0f, 1.0f};

class BossFightTest : public EncounterFixture {
protected:
    void SetUp() override {
        EncounterFixture::SetUp();
        // Made before any boss or troop, so that it is there when they register.
        fight = scene->CreateNode("FightSystem")->AddComponent<FightSystem>();
    }

    /// The boss as designers make it: a trigger volume of radius 3 around it, its skin and animator on
    /// the child "Model".
    Boss* MakeBoss(const glm::vec3& position, float hp) {
        // The raw string is split to insert the health, and std::to_string writes 30 as 30.000000,
        // which is still a valid JSON number.
        const th::TemplateRef t = Template("boss.json", R"({"name": "Boss", "tag": "Boss", "components": [
            {"type": "SphereCollider", "radius": 3, "isTrigger": true},
            {"type": "Boss", "hp": )" + std::to_string(hp) + R"(, "dieColor": [1, 0, 0, 1],
             "_skinnedMeshRenderer": "@Model"}],
            "children": [{"name": "Model", "components": [
              {"type": "SkinnedMeshRenderer", "material": {"color": [0.2, 0.6, 0.3, 1]}},
              {"type": "Animator"}, {"type": "AnimatorContrl"}]}]})");
        th::Node* node = t.Instantiate(*scene, position, glm::quat(1, 0, 0, 0));
        // The template's animator names no controller, so it gets the fixture's one before the
        // first frame runs.
        node->Find("Model")->GetComponent<th::Animator>()->SetController(controller);
        return node->GetComponent<Boss>();
    }

    static th::Color SkinOf(const Boss& boss) {
        return boss.GetNode().Find("Model")->GetComponent<th::SkinnedMeshRenderer>()->material.color;
    }

    static bool BossPlays(const Boss& boss, std::string_view state) {
        const th::Animator* animator = boss.GetNode().Find("Model")->GetComponent<th::Animator>();
        return animator->GetCurrentStateInfo(0).IsName(state);
    }

    bool Ended() const { return GameState::IsStatePass() || GameState::IsStateOver(); }

    FightSystem* fight = nullptr;
};

// Besides the final health, hpLeft gives the expected number of hits: 30 points with 10 left means
// 20 of them.
struct FightCase {
    const char* name;
    int crowd;
    float hp;
    bool won;
    int crowdLeft;
    float hpLeft;
};

class BossFightOutcomeTest : public BossFightTest, public ::testing::WithParamInterface<FightCase> {};

TEST_P(BossFightOutcomeTest, OneSoldierAndOneHealthPointGoEveryHalfSecondUntilOneSideIsUsedUp) {
    const FightCase c = GetParam();
    MakePool(8);
    Boss* boss = MakeBoss({0, 0, 0}, c.hp);
    PeopleTroops* troops = MakeTroop({0, 0, -7}, c.crowd);
    scene->RunFrames(1);
    // Registration has to be complete before the attack, as the fight works on the boss and the
    // troop held here.
    ASSERT_EQ(fight->boss.Get(), boss);
    ASSERT_EQ(fight->peopleTroops.Get(), troops);
    int fights = 0;
    boss->fightOther.AddListener([&] { ++fights; });

    troops->Attack(&boss->GetNode());
    std::vector<double> hits;
    float lastHp = boss->hp;
    // The limit is 60 seconds of play. The longest case needs about 15 seconds of exchanges plus
    // the walk to the boss, so a fight that reaches the limit is stuck.
    for (int frame = 0; frame < 60 * 60 && !Ended(); ++frame) {
        scene->RunFrames(1);
        // A hit is noticed by the change in health after a frame, so its time is exact to one
        // frame only.
        if (boss->hp != lastHp) {
            hits.push_back(scene->GetTime().Now());
            lastHp = boss->hp;
        }
    }

    ASSERT_TRUE(Ended());
    EXPECT_EQ(GameState::IsStatePass(), c.won);
    if (!c.won) {
        EXPECT_EQ(GameState::LastLossReason(), GameState::LossReason::BossWon);
    }
    EXPECT_EQ(fights, 1) << "every later contact starts nothing";
    EXPECT_EQ(static_cast<int>(troops->peoples.size()), c.crowdLeft);
    EXPECT_FLOAT_EQ(boss->hp, c.hpLeft);
    EXPECT_EQ(boss->isDie, c.won);
    ASSERT_EQ(static_cast<int>(hits.size()), static_cast<int>(c.hp - c.hpLeft));
    for (size_t i = 1; i < hits.size(); ++i) {
        // Both times are taken at frame ends, so the gap between two hits may be off by one frame
        // of 1/60 s; the tiny extra absorbs rounding.
        EXPECT_NEAR(hits[i] - hits[i - 1], 0.5, 1.0 / 60.0 + 1e-9) << "hit " << i;
    }
    // Each exchange gives two pulses, one for the hit on the boss and one for the soldier's death.
    // It is a lower bound, so further pulses do no harm.
    EXPECT_GE(vibration.Calls().size(), hits.size() * 2) << "a pulse per hit and per death";

    if (!c.won) {
        // The rest of the test follows the boss's death, so a lost fight ends here once the boss
        // has its winning animation.
        scene->RunFrames(2);
        EXPECT_TRUE(BossPlays(*boss, "Win"));
        return;
    }
    scene->RunFrames(2);
    for (const th::Ref<People>& p : troops->peoples) {
        EXPECT_TRUE(Plays(*p, "Win"));
    }

    // The death burst 0.8 s after the last hit, the boss gone 0.1 s later.
    const th::Ref<Boss> gone = boss;
    PoolMananger* pool = PoolMananger::instance.Get();
    const auto burstOnBoss = [&]() -> th::Node* {
        const PoolQueue& queue = pool->poolDictionary.at("dieEffect");
        for (size_t i = 0; i < queue.Count(); ++i) {
            th::Node* n = queue.At(i);
            // The queue can hold active bursts of other deaths, so the boss's own is recognised by
            // its place at the origin, where the boss stands.
            if (n->ActiveSelf() && glm::distance(n->GetTransform().Position(), glm::vec3(0.0f)) < 1e-4f) {
                return n;
            }
        }
        return nullptr;
    };
    // The small margin keeps rounding in the summed frame times from adding one frame too many. Up
    // to that moment no burst may show on the boss.
    while (scene->GetTime().Now() < hits.back() + 0.8 - 1e-6) {
        EXPECT_EQ(burstOnBoss(), nullptr);
        scene->RunFrames(1);
    }
    th::Node* burst = burstOnBoss();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->GetComponent<th::MeshRenderer>()->material.color, kDieColor);
    EXPECT_EQ(burst->GetChild(0)->GetComponent<th::MeshRenderer>()->material.color,
              (th::Color{1, 0, 0, 0.25f}));
    // The burst is turned so that its forward axis points straight up.
    EXPECT_NEAR(burst->GetTransform().Forward().y, 1.0f, 1e-5f);
    EXPECT_EQ(SkinOf(*boss), kGrey) << "the killing flash is never undone";
    // 0.1 s is 6 frames: after 5 the boss must still exist, and the sixth removes it.
    scene->RunFrames(5);
    EXPECT_TRUE(gone);
    scene->RunFrames(1);
    EXPECT_FALSE(gone);
}

// 30 on 30: the boss's last point goes in the exchange that kills the last soldier; a beaten boss is
// a won level.
INSTANTIATE_TEST_SUITE_P(Outcomes, BossFightOutcomeTest,
                         ::testing::Values(FightCase{"FortyBeatThirty", 40, 30, true, 10, 0},
                                           FightCase{"TwentyLoseToThirty", 20, 30, false, 0, 10},
                                           FightCase{"LastSoldierTakesTheLastPoint", 30, 30, true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BossFightTest, EachHitPulsesAndFlashesGreyForFourTenthsOfASecond) {
    Boss* boss = MakeBoss({0, 0, 0}, 3);
    scene->RunFrames(1);
    ASSERT_EQ(SkinOf(*boss), kSkin);
    ASSERT_EQ(boss->skinColor, kSkin);

    boss->Hurt();
    EXPECT_EQ(vibration.Calls().size(), 1u);
    EXPECT_EQ(SkinOf(*boss), kGrey);
    // 0.4 s is 24 frames, so the skin is still grey after 23 and back to its own colour after one
    // more.
    scene->RunFrames(23);
    EXPECT_EQ(SkinOf(*boss), kGrey);
    scene->RunFrames(1);
    EXPECT_EQ(SkinOf(*boss), kSkin);

    boss->Hurt();
    scene->RunFrames(12);
    boss->Hurt();
    // This is 12 + 23 = 35 frames after the second hit, well past its own 24, so the grey can only
    // come from the third. That hit also uses up the last of the 3 points.
    scene->RunFrames(23);
    EXPECT_EQ(SkinOf(*boss), kGrey) << "a new hit restarts the flash";
    EXPECT_TRUE(boss->isDie);
    EXPECT_TRUE(BossPlays(*boss, "Die"));

    // Cleared so that the check below sees only pulses from the hit on the dead boss.
    vibration.Clear();
    boss->Hurt();
    EXPECT_TRUE(vibration.Calls().empty()) << "a dead boss takes no hits";
    EXPECT_FLOAT_EQ(boss->hp, 0.0f);
}

TEST_F(BossFightTest, ABossWithoutHealthFlashesButNeverDies) {
    Boss* boss = MakeBoss({0, 0, 0}, 0);
    scene->RunFrames(1);
    // At zero health a hit still pulses, but it neither lowers the health nor kills.
    boss->Hurt();
    boss->Hurt();
    EXPECT_FALSE(boss->isDie);
    EXPECT_FLOAT_EQ(boss->hp, 0.0f);
    EXPECT_EQ(vibration.Calls().size(), 2u);
}

TEST_F(BossFightTest, ABeatenBossShrinksAwayAndIsRemovedAlsoWithoutABurstToShow) {
    // The pool holds no effects, so the shrinking and the removal must not depend on getting a
    // burst from it.
    MakePool(0);
    Boss* boss = MakeBoss({0, 0, 0}, 1);
    scene->RunFrames(1);
    const th::Ref<Boss> ref = boss;
    boss->Hurt();
    // Halfway through the shrink, which takes 0.8 s or 48 frames. The scale lies between the full
    // size and the final 0.35, and the test leaves the curve open.
    scene->RunFrames(24);
    const float halfway = boss->GetTransform().LocalScale().x;
    EXPECT_LT(halfway, 1.0f);
    EXPECT_GT(halfway, 0.35f);
    // 24 + 29 = 53 frames: 48 for the shrink and 5 of the 6 that follow it. The boss is still
    // there at its final size, and the next frame removes it.
    scene->RunFrames(29);
    ASSERT_TRUE(ref);
    EXPECT_NEAR(boss->GetTransform().LocalScale().x, 0.35f, 1e-4f) << "it bursts at a third of its size";
    scene->RunFrames(1);
    EXPECT_FALSE(ref);
}

TEST_F(BossFightTest, TheTargetIsTheNearestLivingSoldierOfTheListWhereverItStands) {
    Boss* boss = MakeBoss({0, 0, 0}, 30);
    // Soldier 3 and 1 stand equally near; soldier 4 is farther than any physics search would look.
    PeopleTroops* troops =
        MakeTroopAt({0, 0, 0}, {{0, 0, 3}, {2, 0, 0}, {0, 0, -4.5f}, {-2, 0, 0}, {0, 0, 40}});
    scene->RunFrames(1);
    // A copy, so that the positions used below stay the same whatever the troop does with its own
    // list as soldiers die.
    const std::vector<th::Ref<People>> list = troops->peoples;

    // The distances in list order are 3, 2, 4.5, 2 and 40, so the picks go 1, 3, 0, 2, 4. An equal
    // distance does not replace an earlier find.
    EXPECT_EQ(boss->GetAttackPeople(list), list[1].Get()) << "of equally near soldiers the first in the list";
    EXPECT_EQ(boss->attackPeople.Get(), list[1].Get());
    list[1]->Kill();
    EXPECT_EQ(boss->GetAttackPeople(list), list[3].Get()) << "the dead are never picked";
    list[3]->Kill();
    EXPECT_EQ(boss->GetAttackPeople(list), list[0].Get());
    list[0]->Kill();
    list[2]->Kill();
    EXPECT_EQ(boss->GetAttackPeople(list), list[4].Get()) << "40 m away is still the nearest living one";
    list[4]->Kill();
    EXPECT_EQ(boss->GetAttackPeople(list), nullptr);
    // The stored target is cleared as well, so the boss does not hold on to a dead soldier when
    // nobody is left.
    EXPECT_EQ(boss->attackPeople.Get(), nullptr);
}

struct FarFightCase {
    const char* name;
    int crowd;
    float hp;
    bool won;
    int crowdLeft;
};

class BossFarFightTest : public BossFightTest, public ::testing::WithParamInterface<FarFightCase> {};

// The fight runs by the rules once it has begun: soldiers standing far from the boss, where no body of
// theirs touches it, are still taken one per half second until one side is used up.
TEST_P(BossFarFightTest, AFightEndsByTheRulesWhereverTheSoldiersStand) {
    const FarFightCase c = GetParam();
    MakePool(8);
    Boss* boss = MakeBoss({0, 0, 0}, c.hp);
    PeopleTroops* troops = MakeTroop({0, 0, -30}, c.crowd, 2.0f);
    scene->RunFrames(1);
    // Started directly, because at 30 m no soldier touches the trigger volume that would otherwise
    // begin the fight.
    fight->Fight();
    for (int frame = 0; frame < 60 * 120 && !Ended(); ++frame) {
        scene->RunFrames(1);
    }
    ASSERT_TRUE(Ended()) << "the fight must end";
    EXPECT_EQ(GameState::IsStatePass(), c.won);
    EXPECT_EQ(static_cast<int>(troops->peoples.size()), c.crowdLeft);
    // A winning boss has lost one point per soldier: 5 soldiers against 10 points leave 5.
    EXPECT_FLOAT_EQ(boss->hp, c.won ? 0.0f : c.hp - static_cast<float>(c.crowd));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, BossFarFightTest,
                         ::testing::Values(FarFightCase{"One", 1, 1, true, 0},
                                           FarFightCase{"Tie", 10, 10, true, 0},
                                           FarFightCase{"Smaller", 5, 10, false, 0},
                                           FarFightCase{"Larger", 12, 10, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BossFightTest, TheBossTurnsTowardItsTargetWhileFighting) {
    Boss* boss = MakeBoss({0, 0, 0}, 30);
    // Only the first soldier's centre lies within the radius of 3, and that one contact is enough
    // to start the fight. All three stand along positive x, so the boss should end up facing that
    // way whichever of them it picks.
    MakeTroopAt({0, 0, 0}, {{2.8f, 0, 0}, {3.4f, 0, 0}, {4.0f, 0, 0}});
    scene->RunFrames(3);
    ASSERT_TRUE(boss->isAttack) << "the first soldier stands in the trigger volume";
    scene->RunFrames(80);
    EXPECT_NEAR(boss->GetTransform().Forward().x, 1.0f, 1e-3f);
    // The turn stays level, with no tilt up or down.
    EXPECT_NEAR(boss->GetTransform().Forward().y, 0.0f, 1e-5f);
}

TEST_F(BossFightTest, AFightOfAClearedLevelTouchesNothingOfTheNext) {
    MakePool(8);
    Boss* boss = MakeBoss({0, 0, 0}, 30);
    PeopleTroops* troops = MakeTroop({0, 0, -7}, 20);
    scene->RunFrames(1);
    troops->Attack(&boss->GetNode());
    // Stops in mid-fight after five hits, with 25 points and 15 soldiers left, so further rounds
    // are still due when the level is cleared.
    for (int frame = 0; frame < 60 * 10 && boss->hp > 25; ++frame) {
        scene->RunFrames(1);
    }
    ASSERT_FLOAT_EQ(boss->hp, 25);

    // The level is cleared as the level manager does it, and the next one loaded.
    fight->RemoveAllInfo();
    // Both sides are forgotten at once, while their nodes still exist, so a round that is still
    // due finds nobody to take from.
    EXPECT_EQ(fight->boss.Get(), nullptr);
    EXPECT_EQ(fight->PeopleCount(), 0);
    scene->Destroy(&boss->GetNode());
    scene->Destroy(&troops->GetNode());
    scene->RunFrames(1);
    Boss* next = MakeBoss({0, 0, 20}, 30);
    // The new sides stand 10 m apart and nobody orders an attack, so any loss among them could
    // only come from the old fight.
    PeopleTroops* nextTroops = MakeTroop({0, 0, 30}, 10);
    // Five seconds would be enough for ten more rounds of the old fight.
    scene->RunFrames(60 * 5);

    EXPECT_TRUE(GameState::IsStateNone());
    EXPECT_FLOAT_EQ(next->hp, 30);
    EXPECT_EQ(nextTroops->peoples.size(), 10u);
    // The old copies were destroyed before these two registered, and their end must not clear the
    // new entries.
    EXPECT_EQ(fight->boss.Get(), next);
    EXPECT_EQ(fight->peopleTroops.Get(), nextTroops);
}

}  // namespace
}  // namespace game::testing
