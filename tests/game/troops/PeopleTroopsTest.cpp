/*
 * Checks the crowd as a whole: who belongs to it, how its count grows and shrinks, and how group
 * orders, riding and delayed appearance work. The tests build a carrier with the fixture's
 * MakeTroop and read troop->peoples, an ordered list that loses soldiers from the front when a
 * number is killed and gains new ones at the back. The count follows a call at once, while
 * walking, splashes and the showing of large groups need frames to run. New positions are drawn
 * from GameRandom, so the test that compares two crowds seeds it before each of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/input/ScriptedInput.h"
#include "engine/tween/TweenManager.h"
#include "game/core/Data.h"
#include "game/encounters/FightSystem.h"
#include "game/services/DevKeysOn.h"
#include "game/troops/AnimatorContrl.h"
#include "game/troops/PeopleTroops.h"
#include "game/troops/TroopsFixture.h"

namespace game {
namespace {

using testing::TroopsFixture;

class PeopleTroopsTest : public TroopsFixture {
protected:
    // Keeps the list's order, which the kill tests rely on. An empty entry becomes a marker
    // instead of being followed, so it shows up as a mismatch.
    static std::vector<std::string> Names(const PeopleTroops& troop) {
        std::vector<std::string> out;
        for (const auto& p : troop.peoples) {
            out.push_back(p ? p->GetNode().Name() : "<gone>");
        }
        return out;
    }
    // The names MakeTroop gives its soldiers, with `to` left out: Soldiers(6, 10) is S6 to S9.
    static std::vector<std::string> Soldiers(int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i < to; ++i) {
            out.push_back("S" + std::to_string(i));
        }
        return out;
    }
};

TEST_F(PeopleTroopsTest, TheCrowdIsTheSoldiersBelowItAndJoinsTheBossFight) {
    PeopleTroops* troop = MakeTroop(5);
    ASSERT_NE(troop, nullptr);
    EXPECT_EQ(Names(*troop), Soldiers(0, 5));
    for (const auto& p : troop->peoples) {
        EXPECT_EQ(p->GetPeopleTroops(), troop);
    }
    EXPECT_EQ(troop->GetBaseCount(), 5);
    scene.RunFrames(1);
    EXPECT_EQ(FightSystem::Instance()->peopleTroops.Get(), troop) << "registered before its first frame";
}

TEST_F(PeopleTroopsTest, CreatSpreadsNewSoldiersBySizeAroundTheCentreThenRegroups) {
    struct Case {
        int num;
        float radis;
    };
    // The values fit 0.3 + 0.01 * (num - 4), held between 0.3 and 1.0: 5 gives 0.31, 30 gives
    // 0.56, 74 just reaches 1.0 and 100 stays there.
    const Case cases[] = {{1, 0.3f},  {3, 0.3f},   {4, 0.3f},  {5, 0.31f},
                          {24, 0.5f}, {30, 0.56f}, {74, 1.0f}, {100, 1.0f}};
    const glm::vec3 centre(1.0f, 0.5f, 2.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        PeopleTroops* troop = MakeTroop(2, centre);
        troop->Creat(c.num);
        EXPECT_NEAR(troop->Radis(), c.radis, 1e-6f);
        ASSERT_EQ(troop->GetBaseCount(), 2 + c.num);
        // Each soldier takes the free spot nearest its random point of the square: there when it is free,
        // a spacing or so away when it is not, never overlapping another.
        const float spacing = 2.0f * troop->peoples[0]->FootRadius();
        // An upper bound, not an exact distance: radis for the random point, plus room for
        // soldiers pushed outward by a crowded square. For 100 soldiers that is 1.0 m plus ten
        // spacings.
        const float reach = c.radis + spacing * std::max(1.0f, std::sqrt(static_cast<float>(c.num)));
        // The first two came with the carrier and were not placed by Creat, but the inner loop
        // still counts them as neighbours.
        for (int i = 2; i < troop->GetBaseCount(); ++i) {
            People* p = troop->peoples[static_cast<size_t>(i)].Get();
            const glm::vec3 at = p->GetTransform().Position();
            EXPECT_LE(std::abs(at.x - centre.x), reach);
            EXPECT_LE(std::abs(at.z - centre.z), reach);
            for (int j = 0; j < i; ++j) {
                const glm::vec3 other = troop->peoples[static_cast<size_t>(j)]->GetTransform().Position();
                EXPECT_GE(glm::length(glm::vec2(at.x - other.x, at.z - other.z)), spacing)
                    << "soldiers " << j << " and " << i << " overlap";
            }
            EXPECT_FLOAT_EQ(at.y, centre.y);
            EXPECT_EQ(p->GetNode().Parent(), &troop->GetNode());
            EXPECT_EQ(p->GetPeopleTroops(), troop);
        }
        for (const auto& p : troop->peoples) {
            EXPECT_EQ(p->curPeopleState, People::PeopleState::MoveToPoint) << "everybody regroups";
            EXPECT_EQ(p->targetPos, centre);
        }
        // The next case builds its crowd on the same centre, so this one has to be gone first.
        scene.Destroy(&troop->GetNode());
        scene.RunFrames(1);
    }
}

TEST_F(PeopleTroopsTest, MultiplePeopleKillsTheFirstOrCreatesTheMissing) {
    struct Case {
        int total;
        std::vector<std::string> survivors;  // of the ten originals
        int created;
        // A negative value marks the cases that shrink the crowd, where radius and regrouping are
        // left unchecked.
        float radis;
    };
    // From ten soldiers, a total of 4 kills the six at the front and leaves S6 to S9. A total of
    // 25 creates 15, with a radius of 0.3 + 0.01 * 11 = 0.41. A total equal to the crowd changes
    // nobody but still regroups.
    const Case cases[] = {
        {10, Soldiers(0, 10), 0, 0.3f},
        {4, Soldiers(6, 10), 0, -1.0f},
        {0, {}, 0, -1.0f},
        {25, Soldiers(0, 10), 15, 0.41f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        PeopleTroops* troop = MakeTroop(10);
        // Taken before the call, because the dead leave troop->peoples and could not be found
        // through it afterwards.
        std::vector<People*> originals;
        for (const auto& p : troop->peoples) {
            originals.push_back(p.Get());
        }
        // The message expected below ends with the count before the change, which is ten whatever
        // the total.
        sink.Clear();
        troop->MultiplePeople(c.total);
        EXPECT_TRUE(sink.Has("peopleTroop-->" + std::to_string(c.total) + ":-基本->10"));
        EXPECT_EQ(troop->GetBaseCount(), c.total);
        std::vector<std::string> names = Names(*troop);
        // Cuts off the newcomers, which stand behind the originals: for a total of 25, the first
        // ten names remain to be compared.
        names.resize(c.survivors.size());
        EXPECT_EQ(names, c.survivors);
        int dead = 0;
        for (People* p : originals) {
            dead += p->isDie ? 1 : 0;
        }
        EXPECT_EQ(dead, 10 - static_cast<int>(c.survivors.size()));
        if (c.radis > 0.0f) {
            EXPECT_NEAR(troop->Radis(), c.radis, 1e-6f);
            for (const auto& p : troop->peoples) {
                EXPECT_EQ(p->curPeopleState, People::PeopleState::MoveToPoint) << "the crowd regroups";
            }
        }
        scene.Destroy(&troop->GetNode());
        scene.RunFrames(1);
    }
}

TEST_F(PeopleTroopsTest, NothingToKillOrRemoveChangesNothing) {
    PeopleTroops* troop = MakeTroop(3);
    People* stranger = MakeSoldier(glm::vec3(3.0f, 0.0f, 3.0f));
    troop->Kill(0);
    troop->Kill(-3);
    // INT32_MIN has no positive counterpart in 32 bits, so code that negates the number would
    // overflow here.
    troop->Kill(INT32_MIN);
    troop->RemovePeople(stranger);
    troop->RemovePeople(nullptr);
    EXPECT_EQ(Names(*troop), Soldiers(0, 3));
    // Each death triggers one haptic, so zero also covers the stranger, who is not in the list of
    // names.
    EXPECT_EQ(Haptics(), 0);
    troop->Kill(99);
    EXPECT_TRUE(troop->peoples.empty()) << "more than the crowd kills everybody";
}

TEST_F(PeopleTroopsTest, NoWayOfAddingSoldiersPassesTheCrowdLimit) {
    PeopleTroops* troop = MakeTroop(10);
    sink.Clear();
    // Ten soldiers are there already, so this asks for ten more than fit. The crowd is filled up
    // to the limit and the rest is reported.
    troop->Creat(Data::CROWD_LIMIT);
    EXPECT_EQ(troop->GetBaseCount(), Data::CROWD_LIMIT);
    EXPECT_TRUE(sink.HasPart("would pass the crowd limit of " + std::to_string(Data::CROWD_LIMIT)));
    troop->MultiplePeople(INT32_MAX);  // a gate result that was never clamped
    troop->Creat(1);
    EXPECT_EQ(troop->GetBaseCount(), Data::CROWD_LIMIT);
    troop->MultiplePeople(5);
    EXPECT_EQ(troop->GetBaseCount(), 5) << "below the limit the crowd follows as before";
}

TEST_F(PeopleTroopsTest, GroupOrdersReachEverySoldier) {
    // Eight splashes, so that each of the six soldiers can have one at the same time; the default
    // of four would be too few.
    PoolMananger* pool = MakePool(4, 8);
    PeopleTroops* troop = MakeTroop(6);
    scene.RunFrames(2);

    troop->JumpWaitting(true);
    for (const auto& p : troop->peoples) {
        EXPECT_TRUE(p->_animator->GetAnimator()->GetBool("JumpWait"));
    }
    troop->Jump();
    for (const auto& p : troop->peoples) {
        EXPECT_TRUE(p->_animator->GetAnimator()->GetCurrentStateInfo(0).IsName("Jump"));
    }
    troop->Idle();
    for (const auto& p : troop->peoples) {
        EXPECT_FALSE(p->_animator->GetAnimator()->GetBool("JumpWait"));
    }

    th::Node* boss = scene.CreateNode("Boss");
    boss->GetTransform().SetPosition(glm::vec3(0.0f, 0.0f, 4.0f));
    troop->Attack(boss);
    for (const auto& p : troop->peoples) {
        EXPECT_EQ(p->attackTarget.Get(), boss);
        EXPECT_EQ(p->curPeopleState, People::PeopleState::Attack);
        EXPECT_FLOAT_EQ(p->speed, 4.0f);
    }

    troop->DropWater();
    // The haptics come with the order, the splashes one frame later.
    scene.RunFrames(1);
    EXPECT_EQ(ActiveEffects(*pool, "WaterFx"), 6);
    EXPECT_EQ(Haptics(), 6);
    EXPECT_EQ(troop->GetBaseCount(), 6) << "dropping into the water kills nobody";
}

TEST_F(PeopleTroopsTest, TheCrowdRidesTheCarrierAndRegroupsOnItsCentre) {
    PeopleTroops* troop = MakeTroop(10, glm::vec3(-2.0f, 0.0f, 0.0f));
    // Lets the soldiers settle, so that the offsets are those of a crowd at rest.
    scene.RunFrames(10);
    std::vector<glm::vec3> offsets;
    for (const auto& p : troop->peoples) {
        offsets.push_back(p->GetTransform().Position() - troop->GetTransform().Position());
    }
    troop->SetRiding(true);
    // The tween is given the carrier's node alone, to hop from x = -2 to x = 2 in 1 s, while the
    // soldiers have bodies of their own and must come along. The 1.1 s run ends after the landing.
    scene.Service<th::TweenManager>().Jump(&troop->GetNode(), glm::vec3(2.0f, 0.0f, 0.0f), 1.5f, 1, 1.0);
    RunSeconds(1.1);
    ASSERT_NEAR(troop->GetTransform().Position().x, 2.0f, 1e-4f);
    troop->SetRiding(false);
    for (size_t i = 0; i < offsets.size(); ++i) {
        const glm::vec3 offset =
            troop->peoples[i]->GetTransform().Position() - troop->GetTransform().Position();
        // The hop covers 4 m, so a soldier left behind would show a drift of about that much.
        const glm::vec3 drift = offset - offsets[i];
        EXPECT_LT(glm::length(glm::vec2(drift.x, drift.z)), 0.01f) << "soldier " << i << " rode along";
        EXPECT_LT(std::abs(drift.y), 1e-3f) << "soldier " << i << " landed with the carrier, on its feet";
    }

    auto spread = [&] {
        float sum = 0.0f;
        for (const auto& p : troop->peoples) {
            const glm::vec3 d = p->GetTransform().Position() - troop->GetTransform().Position();
            sum += glm::length(glm::vec2(d.x, d.z));
        }
        return sum;
    };
    const float before = spread();
    troop->AssembleToCenter();
    RunSeconds(0.6);
    // A row of ten soldiers 0.16 m wide packs shoulder to shoulder: about 4 m of the row's 5 m spread.
    EXPECT_LT(spread(), before * 0.9f) << "the crowd drew together";
    for (const auto& p : troop->peoples) {
        EXPECT_FALSE(p->isMove) << "and stopped after half a second";
    }
}

TEST_F(PeopleTroopsTest, SoldiersMadeAheadJoinAsCopiesMadeOnTheSpotWould) {
    // Two crowds on one spot, one told of the gate ahead: the same draws must give the same crowd.
    const glm::vec3 centre(0.5f, 0.0f, -0.5f);
    PeopleTroops* ahead = MakeTroop(10, centre);
    PeopleTroops* onTheSpot = MakeTroop(10, centre);
    scene.RunFrames(1);
    // The number is the total the crowd will have, not how many to add: with ten present, 90 are
    // made ahead.
    ahead->Expect(100);
    ahead->Expect(100);  // told twice, made once
    scene.RunFrames(1);
    const size_t firstFrame = ahead->ReadySoldiers();
    EXPECT_GT(firstFrame, 0u);
    EXPECT_LT(firstFrame, 90u) << "made a few a frame, not all in one";
    RunSeconds(1.0);
    EXPECT_EQ(ahead->ReadySoldiers(), 90u);
    EXPECT_EQ(ahead->GetBaseCount(), 10) << "soldiers made ahead are nobody's yet";
    int switchedOn = 0;
    // A soldier made ahead that already stood switched on below the troop would raise this above
    // ten.
    for (th::Transform* child : ahead->GetTransform().Children()) {
        switchedOn += child->GetNode().ActiveSelf() ? 1 : 0;
    }
    EXPECT_EQ(switchedOn, 10);

    const size_t nodes = scene.NodeCount();
    GameRandom::Seed(11);
    ahead->MultiplePeople(100);
    EXPECT_EQ(scene.NodeCount(), nodes) << "the gate's frame copies no template";
    // Seeded again because the first crowd has used up draws; both must start from the same point
    // in the sequence.
    GameRandom::Seed(11);
    onTheSpot->MultiplePeople(100);
    EXPECT_EQ(ahead->ReadySoldiers(), 0u);
    ASSERT_EQ(ahead->GetBaseCount(), 100);
    ASSERT_EQ(onTheSpot->GetBaseCount(), 100);

    // A failed ASSERT leaves this lambda and not the test, so the later calls still run.
    // Positions, rotations and animation times are compared without tolerance: the time spent
    // waiting must leave no trace on a soldier made ahead.
    const auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        for (size_t i = 0; i < 100; ++i) {
            People* a = ahead->peoples[i].Get();
            People* b = onTheSpot->peoples[i].Get();
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->GetTransform().Position(), b->GetTransform().Position()) << "soldier " << i;
            EXPECT_EQ(a->GetTransform().Rotation(), b->GetTransform().Rotation()) << "soldier " << i;
            EXPECT_TRUE(a->GetNode().ActiveInHierarchy());
            EXPECT_EQ(a->GetNode().Parent(), &ahead->GetNode());
            EXPECT_EQ(a->GetPeopleTroops(), ahead);
            EXPECT_EQ(a->GetNode().Tag(), "People");
            EXPECT_EQ(a->isMove, b->isMove);
            EXPECT_EQ(a->curPeopleState, b->curPeopleState);
            const th::Animator* animA = a->GetNode().GetComponentInChildren<th::Animator>();
            const th::Animator* animB = b->GetNode().GetComponentInChildren<th::Animator>();
            ASSERT_TRUE(animA && animB);
            EXPECT_EQ(animA->GetBool("IsMove"), animB->GetBool("IsMove"));
            EXPECT_EQ(animA->GetCurrentStateInfo().nameHash, animB->GetCurrentStateInfo().nameHash);
            EXPECT_EQ(animA->GetCurrentStateInfo().normalizedTime,
                      animB->GetCurrentStateInfo().normalizedTime);
        }
    };
    same("as they join");
    // The walk ends after half a second, so 0.25 s catches the crowds on their way and the further
    // second finds them standing.
    RunSeconds(0.25);
    same("walking to the centre");
    RunSeconds(1.0);
    same("standing");

    // A crowd told to expect fewer than it has makes nobody; one without a soldier template makes
    // nobody and reports nothing until it is asked to create.
    ahead->Expect(50);
    onTheSpot->peoplePerfab = th::TemplateRef();
    onTheSpot->Expect(500);
    sink.Clear();
    RunSeconds(0.5);
    EXPECT_EQ(ahead->ReadySoldiers(), 0u);
    EXPECT_EQ(onTheSpot->ReadySoldiers(), 0u);
    EXPECT_FALSE(sink.HasPart("template"));
}

TEST_F(PeopleTroopsTest, ALargeGroupIsCountedAtOnceAndAppearsOverTheNextFrames) {
    PeopleTroops* troop = MakeTroop(10);
    scene.RunFrames(1);
    // Counts the soldiers that are switched on, whereas GetBaseCount includes those still waiting
    // to appear.
    const auto shown = [&] {
        int n = 0;
        for (const auto& p : troop->peoples) {
            n += p && p->GetNode().ActiveInHierarchy() ? 1 : 0;
        }
        return n;
    };
    troop->Creat(500);
    EXPECT_EQ(troop->GetBaseCount(), 510) << "the rules' count at once";
    // The ten originals and 200 of the new soldiers; the other 300 wait for later frames.
    EXPECT_EQ(shown(), 210);
    // The ten who were there go; one who has not appeared yet dies, and never appears.
    troop->Kill(10);
    // With the originals gone the list holds the 500 new soldiers, so index 499 is the last in
    // line and still waiting.
    People* waiting = troop->peoples[499].Get();
    waiting->Kill();
    scene.RunFrames(1);
    // 200 from the call itself and 200 from this frame. The next frame has 100 left, one of them
    // dead, which gives 499.
    EXPECT_EQ(shown(), 400);
    EXPECT_FALSE(waiting->GetNode().ActiveSelf()) << "killed before it appeared";
    scene.RunFrames(1);
    EXPECT_EQ(shown(), 499);
    EXPECT_EQ(troop->GetBaseCount(), 499);
    // Every one appeared at the troop's height; come to rest, all stand apart.
    RunSeconds(2.0);
    // The originals are dead, so the first soldier was made from the same template as the others
    // and its width holds for each pair.
    const float body = 2.0f * troop->peoples[0]->FootRadius();
    for (size_t i = 0; i < troop->peoples.size(); ++i) {
        const glm::vec3 a = troop->peoples[i]->GetTransform().Position();
        EXPECT_FLOAT_EQ(a.y, 0.0f);
        for (size_t j = 0; j < i; ++j) {
            const glm::vec3 b = troop->peoples[j]->GetTransform().Position();
            // Allows 2 cm of overlap between touching bodies. The check is fatal, so one bad pair
            // ends the loop over some 124,000 pairs instead of flooding the log.
            ASSERT_GE(glm::length(glm::vec2(a.x - b.x, a.z - b.z)), body - 0.02f) << j << " and " << i;
        }
    }
}

TEST_F(PeopleTroopsTest, DebugKeyPCreatesTheConfiguredCountOnlyInADevelopmentRun) {
    th::ScriptedInput input;
    scene.GetInput().SetSource(&input);
    PeopleTroops* troop = MakeTroop(1);
    troop->creatCount = 7;
    scene.RunFrames(1);
    input.TapKey(th::Key::P);
    scene.RunFrames(1);
    EXPECT_EQ(troop->GetBaseCount(), 1) << "a player's run has no debug keys";
    // With this in place the same key tap counts: 1 + 7 = 8 soldiers.
    const testing::DevKeysOn dev;
    input.TapKey(th::Key::P);
    scene.RunFrames(1);
    EXPECT_EQ(troop->GetBaseCount(), 8);
    // The input object ends with this function while the scene, a fixture member, lives on, so the
    // scene must let go of it here.
    scene.GetInput().SetSource(nullptr);
}

}  // namespace
}  // namespace game
