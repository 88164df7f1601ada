/*
 * Checks a clash between a crowd and an enemy group from the order to its outcome. Attack pairs
 * the people at once and fills attackPeoples with soldier and enemy in turn; the deaths follow
 * half a second later, and a winning crowd is released at one second. The tests therefore look at
 * the pairs right after Attack and then step the scene to the frame before and the frame of each
 * event. Other tests cover the choice of partner, the flash and burst of a pair, the sinking of
 * survivors and a group destroyed in mid-clash.
 */
#include <algorithm>
#include <optional>

#include "engine/render/SkinnedMeshRenderer.h"
#include "game/encounters/EncounterFixture.h"
#include "game/encounters/EnemyGroup.h"

namespace game::testing {
namespace {

class EnemyGroupTest : public EncounterFixture {
protected:
    /// A group of enemies standing at `positions`, in group order.
    EnemyGroup* MakeGroup(const std::vector<glm::vec3>& positions) {
        // The group is switched on only after its enemies are in place, so that it can gather them
        // as its children; the clash test checks enemyCount straight away, before a frame has run.
        th::Node* node = scene->CreateNode("EnemyGroup");
        node->SetActive(false);
        auto* group = node->AddComponent<EnemyGroup>();
        for (size_t i = 0; i < positions.size(); ++i) {
            MakeSoldier(node, positions[i], "Enemy" + std::to_string(i));
        }
        node->SetActive(true);
        return group;
    }
};

// One clash: the sizes of both sides, whether the crowd wins, and how many soldiers are left,
// which is the crowd less one for each pair.
struct ClashCase {
    const char* name;
    int crowd;
    int enemies;
    bool won;
    int crowdAfter;
};

// Combines the group builder with the table of clashes, so each row runs as a test of its own with
// a fresh scene.
class EnemyClashTest : public EnemyGroupTest, public ::testing::WithParamInterface<ClashCase> {};

// One frame is 1/60 s: the clash falls 30 frames after the order, the release 30 frames after that.
TEST_P(EnemyClashTest, PairsDieTogetherAtHalfASecondAndOnlyAWinningCrowdIsReleasedAtOneSecond) {
    const ClashCase c = GetParam();
    PeopleTroops* troops = MakeTroop({0, 0, 0}, c.crowd);
    EnemyGroup* group = MakeGroup(Grid({0, 0, 3}, c.enemies));
    ASSERT_EQ(group->enemyCount, c.enemies);
    scene->RunFrames(1);

    std::optional<double> releasedAt;
    const double orderedAt = scene->GetTime().Now();
    // The callback stores the scene time, so one optional tells both whether the crowd was
    // released and when.
    group->Attack(troops, [&] { releasedAt = scene->GetTime().Now(); });

    const int pairs = std::min(c.crowd, c.enemies);
    // Each pair takes two neighbouring places, soldier at 2i and enemy at 2i + 1. Eight soldiers
    // on five enemies make 5 pairs and 10 entries; with nobody on one side the list is empty.
    ASSERT_EQ(group->attackPeoples.size(), static_cast<size_t>(2 * pairs));
    for (int i = 0; i < pairs; ++i) {
        EXPECT_NE(group->attackPeoples[2 * i]->GetPeopleTroops(), nullptr) << "soldier first";
        EXPECT_EQ(group->attackPeoples[2 * i + 1].Get(), group->Peoples()[i].Get())
            << "enemies in group order";
    }

    // After 29 frames, 0.483 s, nobody may have died and the level may not be decided yet.
    scene->RunFrames(29);
    EXPECT_EQ(Alive(troops->peoples), c.crowd);
    EXPECT_EQ(Alive(group->Peoples()), c.enemies);
    EXPECT_TRUE(GameState::IsStateNone());

    // Frame 30 is the half second. Fallen soldiers leave the crowd's list, so its size is
    // compared, while fallen enemies keep their place in the group's list and must be asked
    // whether they live.
    scene->RunFrames(1);
    EXPECT_EQ(static_cast<int>(troops->peoples.size()), c.crowdAfter);
    EXPECT_EQ(Alive(group->Peoples()), c.enemies - pairs) << "unpaired enemies keep standing";
    for (int i = 0; i < c.enemies; ++i) {
        EXPECT_EQ(group->Peoples()[i]->IsLive(), i >= pairs) << "enemy " << i;
    }
    // The level is lost in the same frame in which the pairs die, without waiting for the release.
    EXPECT_EQ(GameState::IsStateOver(), !c.won);
    if (!c.won) {
        EXPECT_EQ(GameState::LastLossReason(), GameState::LossReason::Outnumbered);
    }

    // Frame 59 is one short of the release. A lost clash goes through the same steps and must stay
    // without a release throughout.
    scene->RunFrames(29);
    EXPECT_FALSE(releasedAt);
    scene->RunFrames(1);
    EXPECT_EQ(releasedAt.has_value(), c.won);
    if (releasedAt) {
        // The tolerance is one frame, since the release can only fall on a frame boundary.
        EXPECT_NEAR(*releasedAt - orderedAt, 1.0, 1.0 / 60.0);
    }
    // Two more seconds show that nothing is released late and that nobody else dies.
    scene->RunFrames(120);
    EXPECT_EQ(releasedAt.has_value(), c.won) << "released at most once";
    EXPECT_EQ(static_cast<int>(troops->peoples.size()), c.crowdAfter);
}

// A crowd wins only if someone is left standing: five on five is lost although every enemy falls,
// and an empty crowd loses even to an empty group. The case names become part of the test names,
// so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Clashes, EnemyClashTest,
                         ::testing::Values(ClashCase{"EightOnFive", 8, 5, true, 3},
                                           ClashCase{"FiveOnFiveIsLost", 5, 5, false, 0},
                                           ClashCase{"ThreeOnFive", 3, 5, false, 0},
                                           ClashCase{"OneOnNobody", 1, 0, true, 1},
                                           ClashCase{"NobodyOnNobody", 0, 0, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PairingCase {
    const char* name;
    std::vector<glm::vec3> soldiers;
    int paired;  // index in the crowd's list, -1 for none
};

TEST_F(EnemyGroupTest, EachEnemyTakesTheHorizontallyNearestFreeSoldierWithinReach) {
    // The enemy stands at the origin. In the tie both soldiers are 3 away and index 1 wins; in the
    // height case index 1 is 0.5 away on the ground, although it stands 20 higher, and beats the
    // one at distance 1.
    const PairingCase cases[] = {
        {"a tie goes to the later soldier", {{3, 0, 0}, {0, 0, 3}}, 1},
        {"height does not count", {{1, 0, 0}, {0, 20, 0.5f}}, 1},
        {"exactly 100 away is within reach", {{100, 0, 0}}, 0},
        {"beyond 100 is never paired", {{100.5f, 0, 0}}, -1},
    };
    for (const PairingCase& c : cases) {
        SCOPED_TRACE(c.name);
        PeopleTroops* troops = MakeTroopAt({0, 0, 0}, c.soldiers);
        EnemyGroup* group = MakeGroup({{0, 0, 0}});
        // Pairing needs no frame, so the result can be read directly after the call.
        group->Attack(troops, nullptr);
        if (c.paired < 0) {
            EXPECT_TRUE(group->attackPeoples.empty());
        } else {
            ASSERT_EQ(group->attackPeoples.size(), 2u);
            EXPECT_EQ(group->attackPeoples[0].Get(), troops->peoples[c.paired].Get());
            // The targets point at each other's nodes, so both halves of a pair must be set.
            EXPECT_EQ(group->attackPeoples[0]->attackTarget.Get(), &group->Peoples()[0]->GetNode());
            EXPECT_EQ(group->Peoples()[0]->attackTarget.Get(), &troops->peoples[c.paired]->GetNode());
        }
        // The crowd and the group of this case are removed, and a frame is run, before the next
        // case builds its own in the same scene.
        scene->Destroy(&troops->GetNode());
        scene->Destroy(&group->GetNode());
        scene->RunFrames(1);
    }
}

TEST_F(EnemyGroupTest, SecondEnemyPassesOverTheSoldierTheFirstTook) {
    PeopleTroops* troops = MakeTroopAt({0, 0, 0}, {{0, 0, 1}, {0, 0, 5}});
    // The second enemy is 0.5 from the first soldier and 4.5 from the second. It would choose the
    // first if that one were not already taken, so it must settle for the farther one.
    EnemyGroup* group = MakeGroup({{0, 0, 0}, {0, 0, 0.5f}});
    group->Attack(troops, nullptr);
    ASSERT_EQ(group->attackPeoples.size(), 4u);
    EXPECT_EQ(group->attackPeoples[0].Get(), troops->peoples[0].Get());
    EXPECT_EQ(group->attackPeoples[2].Get(), troops->peoples[1].Get());
}

TEST_F(EnemyGroupTest, EachPairFlashesAndBurstsWhenItsBlowsLand) {
    const th::TemplateRef hit = Template("hit.json", R"({"name": "Hit", "components": [
        {"type": "ParticleEffect", "duration": 0.1, "stopAction": "Disable"}]})");
    th::Node* poolNode = scene->CreateNode("Pool");
    poolNode->SetActive(false);
    poolNode->AddComponent<PoolMananger>()->pools = {{"hitEffect", hit, 4}};
    poolNode->SetActive(true);
    // Three soldiers on two enemies: the third soldier is not paired.
    PeopleTroops* troops = MakeTroop({0, 0, 0}, 3);
    EnemyGroup* group = MakeGroup(Grid({0, 0, 3}, 2));
    auto glow = [](const People& p) {
        return p.GetComponent<th::SkinnedMeshRenderer>()->material.emission.r;
    };
    // The people are collected before the clash, because soldiers who die drop out of the crowd's
    // list and their glow is still read afterwards.
    std::vector<People*> everyone;
    for (const auto& list : {troops->peoples, group->Peoples()}) {
        for (const th::Ref<People>& p : list) {
            p->GetNode().AddComponent<th::SkinnedMeshRenderer>();
            everyone.push_back(p.Get());
        }
    }
    scene->RunFrames(1);
    group->Attack(troops, nullptr);
    ASSERT_EQ(group->attackPeoples.size(), 4u);
    const People* unpaired = nullptr;
    for (People* p : everyone) {
        // The one person missing from attackPeoples is the spare soldier, who serves as the
        // control: he must not flash when the others do.
        if (std::none_of(group->attackPeoples.begin(), group->attackPeoples.end(),
                         [p](const th::Ref<People>& a) { return a.Get() == p; })) {
            unpaired = p;
        }
    }
    ASSERT_NE(unpaired, nullptr);
    scene->RunFrames(29);
    for (People* p : everyone) {
        EXPECT_EQ(glow(*p), 0.0f) << "no flash before the blows land";
    }

    // The middles are measured one frame before the blows, with the burst expected 0.35 above
    // them. The tolerance of 0.05 further down leaves room for what the pair still moves in that
    // frame.
    std::vector<glm::vec3> pairMiddles;
    for (size_t i = 0; i < 4; i += 2) {
        pairMiddles.push_back((group->attackPeoples[i]->GetTransform().Position() +
                               group->attackPeoples[i + 1]->GetTransform().Position()) *
                                  0.5f +
                              glm::vec3(0, 0.35f, 0));
    }
    scene->RunFrames(1);
    for (People* p : everyone) {
        EXPECT_EQ(glow(*p) > 0.8f, p != unpaired) << p->GetNode().Name();
    }
    std::vector<glm::vec3> bursts;
    // Bursts are read in the order of the pool's children and compared with the pairs by index, so
    // this relies on the pool handing them out in pair order.
    for (int i = 0; i < poolNode->ChildCount(); ++i) {
        if (poolNode->GetChild(i)->ActiveSelf()) {
            bursts.push_back(poolNode->GetChild(i)->GetTransform().Position());
        }
    }
    ASSERT_EQ(bursts.size(), 2u) << "one burst per pair";
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_LT(glm::length(bursts[i] - pairMiddles[i]), 0.05f) << "between the pair";
    }
    // The flash fades back to the figure's own emission.
    scene->RunFrames(20);
    for (People* p : everyone) {
        EXPECT_EQ(glow(*p), 0.0f) << p->GetNode().Name();
    }
}

TEST_F(EnemyGroupTest, AWonClashWithoutACallbackEndsQuietly) {
    PeopleTroops* troops = MakeTroop({0, 0, 0}, 3);
    EnemyGroup* group = MakeGroup({{0, 0, 3}});
    scene->RunFrames(1);
    group->Attack(troops, nullptr);
    // 90 frames are 1.5 s, well past the release at one second, where the null callback must be
    // passed over.
    scene->RunFrames(90);
    EXPECT_TRUE(GameState::IsStateNone());
    EXPECT_EQ(troops->peoples.size(), 2u);
}

TEST_F(EnemyGroupTest, SinkingThrowsOnlyTheLivingEnemiesIntoTheWater) {
    PeopleTroops* troops = MakeTroop({0, 0, 0}, 1);
    EnemyGroup* group = MakeGroup(Grid({0, 0, 3}, 3));
    scene->RunFrames(1);
    group->Attack(troops, nullptr);
    // One soldier takes one of the three enemies with him, which leaves two living and one fallen
    // enemy in the group's list.
    scene->RunFrames(30);
    ASSERT_EQ(Alive(group->Peoples()), 2);

    // With the log emptied first, the count covers only what the drop itself writes: one line for
    // each living enemy and none for the fallen one.
    log.Clear();
    group->DropWater();
    scene->RunFrames(2);
    EXPECT_EQ(log.Count("AAAA00"), 2);
}

TEST_F(EnemyGroupTest, AClashOfAClearedLevelTouchesNothing) {
    PeopleTroops* troops = MakeTroop({0, 0, 0}, 5);
    EnemyGroup* group = MakeGroup(Grid({0, 0, 3}, 5));
    scene->RunFrames(1);
    bool released = false;
    group->Attack(troops, [&] { released = true; });
    // The group goes 10 frames after the order, before the blows at frame 30. The next 90 frames
    // pass both the blows and the release, so a timer that outlived the group would show up as
    // deaths or as a lost level.
    scene->RunFrames(10);
    scene->Destroy(&group->GetNode());
    scene->RunFrames(90);

    EXPECT_TRUE(GameState::IsStateNone()) << "a cleared level cannot be lost";
    EXPECT_EQ(Alive(troops->peoples), 5);
    EXPECT_FALSE(released);
}

}  // namespace
}  // namespace game::testing
