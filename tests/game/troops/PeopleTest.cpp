/*
 * Puts one soldier through its orders in a running scene: attack, walk, die and drop, and checks
 * what each leaves behind. A test makes a soldier with the fixture, gives an order, runs whole
 * frames of 1/60 s, then reads the soldier's fields, its animator flags, the pooled effects and
 * the captured log. Several orders finish later, after half a second, 0.8 s or one frame, so the
 * number of frames run between order and check matters. Effects come from a pool, so tests that
 * look for them call MakePool before giving the order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "game/troops/AnimatorContrl.h"
#include "game/troops/People.h"
#include "game/troops/TroopsFixture.h"

namespace game {
namespace {

using testing::TroopsFixture;
using State = People::PeopleState;

class PeopleTest : public TroopsFixture {
protected:
    // Follows both pointers unchecked, so it suits soldiers whose template has an Animator, not
    // the bare one in the last test.
    th::Animator& AnimatorOf(People& p) { return *p._animator->GetAnimator(); }

    static float HorizontalDistance(const glm::vec3& a, const glm::vec3& b) {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    }

    /// The one active pooled object called `name`, or null.
    static th::Node* OnlyActive(PoolMananger& pool, const std::string& name) {
        // A second match fails the test without stopping it, and the later match is then returned.
        // ActiveSelf is the object's own flag, so pooled objects waiting switched off are skipped.
        th::Node* found = nullptr;
        for (th::Transform* child : pool.GetTransform().Children()) {
            if (child->GetNode().ActiveSelf() && child->GetNode().Name() == name) {
                EXPECT_EQ(found, nullptr) << "more than one " << name;
                found = &child->GetNode();
            }
        }
        return found;
    }
};

TEST_F(PeopleTest, CreationMarksTheSoldierAndWrapsItsAnimator) {
    People* p = MakeSoldier(glm::vec3(0.0f));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetNode().Tag(), "People");
    EXPECT_EQ(p->GetNode().Layer(), th::Layers::IndexOf("People"));
    ASSERT_TRUE(p->_animator);
    EXPECT_EQ(p->_animator->GetNode().Name(), "Model") << "the wrapper sits on the animator's node";
    EXPECT_TRUE(p->IsLive());
    EXPECT_EQ(p->curPeopleState, State::Attack) << "the template's initial order";
    EXPECT_FLOAT_EQ(p->speed, 2.0f);
    // Missing parts are reported in messages with this prefix, so a complete template must leave
    // none.
    EXPECT_FALSE(sink.HasPart("People '"));
}

TEST_F(PeopleTest, AttackWalksAtSpeedFourFightsInRangeAndChasesAgain) {
    // The gap of 10 m keeps the soldier walking at the half-second check and lets it arrive by the
    // next one: the 7.5 m to the 2.5 m range take 1.875 s at 4 m/s, and 2.5 s are run in all.
    People* p = MakeSoldier(glm::vec3(-4.5f, 0.0f, 0.0f));
    th::Node* target = scene.CreateNode("Target");
    target->GetTransform().SetPosition(glm::vec3(5.5f, 0.0f, 0.0f));
    scene.RunFrames(2);

    p->Attack(target);
    EXPECT_FLOAT_EQ(p->speed, 4.0f);
    EXPECT_TRUE(AnimatorOf(*p).GetBool("IsMove"));
    const glm::vec3 from = p->GetTransform().Position();
    RunSeconds(0.5);
    const glm::vec3 walked = p->GetTransform().Position() - from;
    EXPECT_NEAR(walked.x, 2.0f, 0.1f) << "half a second at 4 m/s";
    EXPECT_NEAR(walked.z, 0.0f, 1e-4f);
    EXPECT_NEAR(walked.y, 0.0f, 1e-4f) << "only the horizontal is walked";

    RunSeconds(2.0);
    const glm::vec3 at = p->GetTransform().Position();
    EXPECT_TRUE(p->IsAttack());
    EXPECT_FALSE(p->isMove);
    // One frame covers 4 / 60 = 0.067 m, so a soldier that stops on the first frame within 2.5 m
    // stands at least about 2.43 m away. The lower bound of 2.3 m catches one that walks on.
    EXPECT_LE(HorizontalDistance(at, target->GetTransform().Position()), 2.5f);
    EXPECT_GT(HorizontalDistance(at, target->GetTransform().Position()), 2.3f)
        << "it stops on reaching range";
    EXPECT_GT(glm::dot(p->GetTransform().Forward(), glm::vec3(1, 0, 0)), 0.999f) << "it faces the target";
    EXPECT_TRUE(AnimatorOf(*p).GetBool("IsAttackHand"));
    EXPECT_FALSE(AnimatorOf(*p).GetBool("IsMove"));

    // Moving the target 3 m further leaves more than 5 m, well outside the range. The stored
    // destination is saved first because the chase must leave it alone.
    const glm::vec3 oldTargetPos = p->targetPos;
    target->GetTransform().SetPosition(glm::vec3(8.5f, 0.0f, 0.0f));
    scene.RunFrames(2);
    EXPECT_FALSE(p->IsAttack());
    EXPECT_TRUE(p->isMove);
    EXPECT_FALSE(AnimatorOf(*p).GetBool("IsAttackHand"));
    EXPECT_FALSE(AnimatorOf(*p).GetBool("IsAttackLeg"));
    EXPECT_TRUE(AnimatorOf(*p).GetBool("IsMove"));
    EXPECT_EQ(p->targetPos, oldTargetPos) << "the destination is where the target stood at the order";
}

TEST_F(PeopleTest, WalkToAPointStopsAfterHalfASecondUnlessAnotherOrderCame) {
    struct Case {
        const char* name;
        bool attackAfter03;
    };
    for (const Case& c : {Case{"walk", false}, Case{"then attack", true}}) {
        SCOPED_TRACE(c.name);
        // The cases use z = -2 and z = 2, since the first soldier stays in the scene and must not
        // stand in the second one's way.
        People* p = MakeSoldier(glm::vec3(-3.0f, 0.0f, 2.0f * (c.attackAfter03 ? 1.0f : -1.0f)));
        th::Node* target = scene.CreateNode("Far");
        target->GetTransform().SetPosition(p->GetTransform().Position() + glm::vec3(8.0f, 0.0f, 0.0f));
        scene.RunFrames(2);
        const glm::vec3 start = p->GetTransform().Position();

        p->MoveToTargetPos(start + glm::vec3(3.0f, 0.0f, 0.0f));
        EXPECT_EQ(p->curPeopleState, State::MoveToPoint);
        if (c.attackAfter03) {
            RunSeconds(0.3);
            p->Attack(target);
        }
        // The second case has already run 0.3 s, so both are checked 0.6 s after the walking
        // order, past its half-second timer. The target is 8 m from the start, too far to be
        // reached by then.
        RunSeconds(c.attackAfter03 ? 0.3 : 0.6);
        if (c.attackAfter03) {
            EXPECT_TRUE(p->isMove) << "the old timer does nothing to a chasing soldier";
            EXPECT_EQ(p->curPeopleState, State::Attack);
        } else {
            EXPECT_FALSE(p->isMove);
            EXPECT_FALSE(AnimatorOf(*p).GetBool("IsMove"));
            EXPECT_NEAR(p->GetTransform().Position().x - start.x, 1.0f, 0.1f)
                << "0.5 s at 2 m/s, short of the point";
            EXPECT_FLOAT_EQ(p->speed, 2.0f);
        }
    }
}

TEST_F(PeopleTest, DeathBurstsInSkinColourOnTheGroundBelowOrWhereTheSoldierIs) {
    PoolMananger* pool = MakePool();
    struct Case {
        const char* name;
        glm::vec3 at;
        bool overPlatform;
    };
    // The platform ends 5 m from the origin, so at x = 20 there is no ground below and that
    // soldier falls.
    const Case cases[] = {{"on the platform", {1.0f, 0.0f, 1.0f}, true},
                          {"over water", {20.0f, 0.0f, 0.0f}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the first case's burst away, since OnlyActive accepts a single active DieFx.
        pool->RecoverAll();
        People* p = MakeSoldier(c.at);
        scene.RunFrames(5);
        const int hapticsBefore = Haptics();
        p->Kill();
        EXPECT_TRUE(p->isDie);
        EXPECT_FALSE(p->IsLive());
        EXPECT_EQ(Haptics(), hapticsBefore + 1);
        // Either sign will do: the flag still set, or the Die state already entered.
        EXPECT_TRUE(AnimatorOf(*p).GetBool("Die") || AnimatorOf(*p).GetCurrentStateInfo().IsName("Die"));
        // The delay of 0.8 s is 48 frames. After 47 nothing may have happened; two more make 49,
        // which leaves the timer one frame for rounding.
        scene.RunFrames(47);
        EXPECT_TRUE(p->GetNode().ActiveSelf()) << "no burst before 0.8 s";
        EXPECT_EQ(OnlyActive(*pool, "DieFx"), nullptr);
        scene.RunFrames(2);
        EXPECT_FALSE(p->GetNode().ActiveSelf()) << "switched off, not destroyed";
        th::Node* fx = OnlyActive(*pool, "DieFx");
        ASSERT_NE(fx, nullptr);
        // Still readable because the soldier is inactive, not destroyed. The falling one has left
        // c.at, so its present position is the one to compare with.
        const glm::vec3 soldier = p->GetTransform().Position();
        const glm::vec3 expected =
            c.overPlatform ? glm::vec3(c.at.x, 0.01f, c.at.z) : soldier + glm::vec3(0, 0.01f, 0);
        const glm::vec3 got = fx->GetTransform().Position();
        EXPECT_NEAR(got.x, expected.x, 1e-3f);
        EXPECT_NEAR(got.y, expected.y, 1e-3f);
        EXPECT_NEAR(got.z, expected.z, 1e-3f);
        EXPECT_GT(glm::dot(fx->GetTransform().Forward(), glm::vec3(0, 1, 0)), 0.999f) << "lies flat";
        const th::Color skin{1.0f, 0.5f, 0.25f, 1.0f};
        EXPECT_EQ(fx->GetComponent<th::MeshRenderer>()->material.color, skin);
        EXPECT_EQ(fx->GetChild(0)->GetComponent<th::MeshRenderer>()->material.color,
                  (th::Color{1.0f, 0.5f, 0.25f, 0.25f}))
            << "the first child keeps its own alpha";
        EXPECT_TRUE(fx->GetComponent<th::ParticleEffect>()->IsPlaying());
    }
}

TEST_F(PeopleTest, ASecondKillOrADropOfTheDeadDoesNothing) {
    PoolMananger* pool = MakePool();
    People* p = MakeSoldier(glm::vec3(0.0f));
    scene.RunFrames(2);
    p->Kill();
    p->Kill();
    p->Drop();
    // One second passes the 0.8 s delay, and the burst, which lasts 1 s, is still active to be
    // counted.
    RunSeconds(1.0);
    EXPECT_EQ(Haptics(), 1);
    EXPECT_EQ(ActiveEffects(*pool, "DieFx"), 1);
    EXPECT_EQ(ActiveEffects(*pool, "WaterFx"), 0);
    EXPECT_FALSE(sink.Has("AAAA00"));
}

TEST_F(PeopleTest, ASoldierDiesEvenWithNoBurstToHandOut) {
    // The order matters: MakePool leaves its pool in the scene, so the case without one has to run
    // first.
    for (const bool havePool : {false, true}) {
        SCOPED_TRACE(havePool ? "pool exhausted" : "no pool");
        if (havePool) {
            MakePool(0, 0);
        }
        People* p = MakeSoldier(glm::vec3(havePool ? 1.0f : -1.0f, 0.0f, 0.0f));
        scene.RunFrames(2);
        p->Kill();
        RunSeconds(1.0);
        EXPECT_TRUE(p->isDie);
        EXPECT_FALSE(p->GetNode().ActiveSelf()) << "the soldier goes even without its burst";
    }
}

TEST_F(PeopleTest, DropSplashesOnceOneFrameLaterAboveTheWaterLineAndKeepsTheSoldierAlive) {
    PoolMananger* pool = MakePool();
    People* p = MakeSoldier(glm::vec3(2.0f, 0.0f, -1.0f));
    scene.RunFrames(2);
    p->Drop();
    EXPECT_EQ(Haptics(), 1);
    EXPECT_EQ(ActiveEffects(*pool, "WaterFx"), 0) << "the splash waits one frame";
    scene.RunFrames(1);
    th::Node* splash = OnlyActive(*pool, "WaterFx");
    ASSERT_NE(splash, nullptr);
    const glm::vec3 at = splash->GetTransform().Position();
    EXPECT_NEAR(at.x, p->GetTransform().Position().x, 1e-3f);
    EXPECT_NEAR(at.y, kWaterY + 0.2f, 1e-5f);
    EXPECT_NEAR(at.z, p->GetTransform().Position().z, 1e-3f);
    // Gives a repeated splash time to show up; the message of the delayed step must still be there
    // just once.
    scene.RunFrames(10);
    EXPECT_EQ(sink.Count("AAAA00"), 1);
    EXPECT_TRUE(p->IsLive());
}

TEST_F(PeopleTest, DelayedStepsOfASoldierDestroyedWithItsLevelDoNothing) {
    PoolMananger* pool = MakePool();
    th::Node* level = scene.CreateNode("Level");
    People* dying = MakeSoldier(glm::vec3(-1.0f, 0.0f, 0.0f), level);
    People* walking = MakeSoldier(glm::vec3(0.0f), level);
    People* dropping = MakeSoldier(glm::vec3(1.0f, 0.0f, 0.0f), level);
    scene.RunFrames(2);
    dying->Kill();
    walking->MoveToTargetPos(glm::vec3(3.0f, 0.0f, 0.0f));
    dropping->Drop();
    // The level goes before a single frame has run, so the burst, the end of the walk and the
    // splash are all still pending. The 1.5 s run afterwards passes each of them, and the pool
    // lies outside the level, so an effect could still appear.
    scene.Destroy(level);
    RunSeconds(1.5);
    EXPECT_EQ(ActiveEffects(*pool, "DieFx"), 0);
    EXPECT_EQ(ActiveEffects(*pool, "WaterFx"), 0);
    EXPECT_FALSE(sink.Has("AAAA00"));
}

TEST_F(PeopleTest, ASoldierTemplateMissingItsPartsIsNamedAndStillServes) {
    MakePool();
    // A node with People and nothing else: each absent part must be named in the log, and the
    // orders that follow must cope without it.
    Write("templates/hollow.json", R"({"name": "Hollow", "components": [{"type": "People"}]})");
    th::Node* node = Template("templates/hollow.json").Instantiate(scene);
    ASSERT_NE(node, nullptr);
    People* p = node->GetComponent<People>();
    for (const char* part : {"Rigidbody", "collider", "Animator"}) {
        EXPECT_TRUE(sink.HasPart("People 'Hollow': no " + std::string(part))) << part;
    }
    th::Node* target = scene.CreateNode("Target");
    p->Attack(target);
    p->MoveToTargetPos(glm::vec3(1.0f, 0.0f, 0.0f));
    p->Win();
    p->Jump();
    p->Drop();
    scene.RunFrames(3);
    p->Kill();
    RunSeconds(1.0);
    EXPECT_FALSE(node->ActiveSelf()) << "it still dies";
}

}  // namespace
}  // namespace game
