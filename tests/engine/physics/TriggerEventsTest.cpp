/*
 * Runs small scenes through fixed physics steps and checks which trigger and contact hooks each
 * node hears. A test builds nodes, attaches a recorder that logs events under the node's name,
 * steps the scene and compares that log with the expected lines. Where a pair stays in touch, Runs
 * folds repeated lines into one with a count, such as "stay Ball x24", and adds no count to a
 * single line. The parameterized suites reuse the same zone and ball helpers to vary how a pair
 * ends and which pairs report at all.
 */
#include <functional>

#include "PhysicsFixture.h"

namespace th::test {
namespace {

using Lines = std::vector<std::string>;

class TriggerEventsTest : public PhysicsTest {
protected:
    // A static trigger box "Zone" at the origin and a gravity-free ball "Ball" on a body.
    Node* MakeZone() {
        Node* zone = MakeNode("Zone", glm::vec3(0.0f));
        AddBox(zone, glm::vec3(2.0f), true);
        Record(zone);
        return zone;
    }
    // Velocity is set once and gravity is off, so with nothing solid in the way the position after
    // n steps is at + velocity * n * 0.02.
    Node* MakeBall(const glm::vec3& at, const glm::vec3& velocity) {
        Node* ball = MakeNode("Ball", at);
        AddSphere(ball, 0.25f);
        auto* rb = Add<Rigidbody>(ball);
        rb->SetUseGravity(false);
        rb->SetVelocity(velocity);
        Record(ball);
        return ball;
    }
};

TEST_F(TriggerEventsTest, BallCrossingZoneHearsEnterStayExitOnBothSides) {
    MakeZone();
    Node* ball = MakeBall(glm::vec3(-3.0f, 0.0f, 0.0f), glm::vec3(5.0f, 0.0f, 0.0f));
    // The ball must travel well past the far edge at x = 1.25, so that the Exit falls inside the
    // run.
    RunSteps(70);  // 1.4 s: the ball crosses from x = -3 to x = 4.

    // Inside while |x| < 1.25: 2.5 m at 5 m/s is 25 steps, the first of which is the Enter.
    EXPECT_EQ(Runs(log["Ball"]), (Lines{"enter Zone", "stay Zone x24", "exit Zone"}));
    EXPECT_EQ(Runs(log["Zone"]), (Lines{"enter Ball", "stay Ball x24", "exit Ball"}));
    // A trigger does not collide: the ball kept its speed.
    EXPECT_FLOAT_EQ(ball->GetComponent<Rigidbody>()->Velocity().x, 5.0f);
    EXPECT_NEAR(ball->GetTransform().Position().x, -3.0f + 5.0f * 70 * 0.02f, 1e-3f);
}

// One way to end an overlap. The test derives from the flags which node to act on, whose log to
// read and how many stays to expect.
struct LeaveCase {
    const char* name;
    bool ballLeaves;  // otherwise the zone does
    bool deferred;    // a destroy takes effect at the end of the frame, after that frame's step
    std::function<void(Scene&, Node*)> leave;
};

class TriggerLeaveTest : public TriggerEventsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(TriggerLeaveTest, TheStayingSideHearsExitOnceWithTheLeaverStillValid) {
    Node* zone = MakeZone();
    Node* ball = MakeBall(glm::vec3(0.0f), glm::vec3(0.0f));
    // The first step gives the Enter and the next two a stay each, so the pair is known to be
    // touching before anything leaves.
    RunSteps(3);
    ASSERT_EQ(Runs(log["Zone"]), (Lines{"enter Ball", "stay Ball x2"}));

    Node* leaver = GetParam().ballLeaves ? ball : zone;
    const std::string stayer = GetParam().ballLeaves ? "Zone" : "Ball";
    const std::string gone = GetParam().ballLeaves ? "Ball" : "Zone";
    GetParam().leave(scene, leaver);
    // One or two steps are enough for the Exit. The remaining ones would show a repeated Exit or a
    // stay that goes on after it.
    RunSteps(5);

    // Two stays were heard before the leave. A deferred destroy leaves the pair intact for one
    // more step, hence x3, while disabling or deactivating acts before the next step, which then
    // brings the Exit.
    const std::string stays = "stay " + gone + (GetParam().deferred ? " x3" : " x2");
    EXPECT_EQ(Runs(log[stayer]), (Lines{"enter " + gone, stays, "exit " + gone}));
}

// Both sides take a turn at leaving, by an immediate change and by a deferred destroy. Each lambda
// gets the leaving node and picks the part of it to switch off or destroy.
INSTANTIATE_TEST_SUITE_P(
    Leaving, TriggerLeaveTest,
    ::testing::Values(
        LeaveCase{"BallColliderDisabled", true, false,
                  [](Scene&, Node* n) { n->GetComponent<Collider>()->SetEnabled(false); }},
        LeaveCase{"BallDeactivated", true, false, [](Scene&, Node* n) { n->SetActive(false); }},
        LeaveCase{"BallDestroyed", true, true, [](Scene& s, Node* n) { s.Destroy(n); }},
        // Without its body the ball is static, and a static trigger does not report static colliders.
        LeaveCase{"BallBodyDestroyed", true, true,
                  [](Scene& s, Node* n) { s.Destroy(n->GetComponent<Rigidbody>()); }},
        LeaveCase{"ZoneColliderDisabled", false, false,
                  [](Scene&, Node* n) { n->GetComponent<Collider>()->SetEnabled(false); }},
        LeaveCase{"ZoneDestroyed", false, true, [](Scene& s, Node* n) { s.Destroy(n); }}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// Disables the other side's collider from inside its own Enter: the pair must end cleanly.
class DisableOtherOnEnter : public Component {
public:
    int enters = 0;
    // This changes the pair while its events are still being delivered, before the other node has
    // had its own Enter.
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        other.SetEnabled(false);
    }
};

TEST_F(TriggerEventsTest, DisablingTheOtherInsideEnterGivesItExitAndNoEnter) {
    Node* zone = MakeZone();
    auto* killer = Add<DisableOtherOnEnter>(zone);
    // The ball's collider has the larger id, so the zone's node hears Enter first.
    MakeBall(glm::vec3(0.0f), glm::vec3(0.0f));
    RunSteps(4);
    EXPECT_EQ(killer->enters, 1);
    // The raw log is compared, not Runs, so a single stay between the two lines would fail the
    // test. The zone did hear Enter, so it is owed an Exit although the other collider is already
    // disabled.
    EXPECT_EQ(log["Zone"], (Lines{"enter Ball", "exit Ball"}));
    EXPECT_TRUE(log["Ball"].empty()) << "the ball's node never heard Enter, so it hears no Exit either";
}

TEST_F(TriggerEventsTest, BallDroppedOnFloorHearsOneContactEnterOnBothSides) {
    Node* floor = MakeNode("Floor", glm::vec3(0.0f, -0.5f, 0.0f));
    // The box is 1 m high and centred at y = -0.5, so its top face lies at y = 0. The contact
    // point and resting height below are measured from there.
    AddBox(floor, glm::vec3(10.0f, 1.0f, 10.0f));
    Record(floor);
    Node* ball = MakeNode("Ball", glm::vec3(0.0f, 1.0f, 0.0f));
    AddSphere(ball, 0.25f);
    auto* body = Add<Rigidbody>(ball);
    PhysicsRecorder* ballRec = Record(ball);
    PhysicsRecorder* floorRec = floor->GetComponent<PhysicsRecorder>();
    RunSteps(150);  // Falls for about 0.35 s, then rests on the floor.

    // Resting on the floor keeps the contact alive for many steps, yet a hit is logged just when
    // it begins.
    EXPECT_EQ(log["Ball"], (Lines{"hit Floor"}));
    EXPECT_EQ(log["Floor"], (Lines{"hit Ball"}));
    ASSERT_EQ(ballRec->hits.size(), 1u);
    ASSERT_EQ(floorRec->hits.size(), 1u);
    // Each side gets the normal pointing toward itself, so the two records of the same contact
    // have opposite signs.
    EXPECT_NEAR(ballRec->hits[0].normal.y, 1.0f, 1e-3f) << "pointing from the floor toward the ball";
    EXPECT_NEAR(floorRec->hits[0].normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(ballRec->hits[0].point.y, 0.0f, 0.05f);
    EXPECT_EQ(ballRec->hits[0].rigidbody, nullptr) << "the floor is static";
    // The rigidbody in a hit belongs to the other side: the floor is told of the ball's body, and
    // the ball gets null because the floor has none.
    EXPECT_EQ(floorRec->hits[0].rigidbody, body);
    EXPECT_GT(ballRec->hits[0].impulse, 0.0f);
    // At rest the centre is one radius, 0.25, above the floor's top face.
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.25f, 0.02f);
}

// One trigger and collider pairing, with the expected outcome in reports. triggerKinematic matters
// only when triggerHasBody is set.
struct PairCase {
    const char* name;
    bool triggerHasBody;
    bool triggerKinematic;
    bool otherIsTrigger;
    int otherBody;  // 0 none, 1 kinematic, 2 dynamic
    bool ignoreLayers;
    bool reports;
};

class TriggerPairRuleTest : public TriggerEventsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TriggerPairRuleTest, ReportsOnlyWhenABodyIsInvolvedAndLayersCollide) {
    const PairCase& p = GetParam();
    Layers::Define(1, "A");
    Layers::Define(2, "B");
    if (p.ignoreLayers) {
        PhysicsConfig::SetCollides(1, 2, false);
    }
    // The zone spans -1 to 1 and the sphere spans x = 0 to 1, so they overlap from the first step
    // without moving. Silence therefore comes from the pairing rule, not from a missed touch.
    Node* zone = MakeNode("Zone", glm::vec3(0.0f));
    zone->SetLayer(1);
    AddBox(zone, glm::vec3(2.0f), true);
    if (p.triggerHasBody) {
        auto* rb = Add<Rigidbody>(zone);
        rb->SetKinematic(p.triggerKinematic);
        rb->SetUseGravity(false);
    }
    Record(zone);
    Node* other = MakeNode("Other", glm::vec3(0.5f, 0.0f, 0.0f));
    other->SetLayer(2);
    AddSphere(other, 0.5f, p.otherIsTrigger);
    if (p.otherBody > 0) {
        auto* rb = Add<Rigidbody>(other);
        rb->SetKinematic(p.otherBody == 1);
        rb->SetUseGravity(false);
    }
    // Two steps give one Enter and one stay, which shows that a reported pair also persists.
    RunSteps(2);
    if (p.reports) {
        EXPECT_EQ(Runs(log["Zone"]), (Lines{"enter Other", "stay Other"}));
    } else {
        EXPECT_EQ(log["Zone"], Lines{});
    }
}

// A body on either side is enough, even a kinematic one, as KinematicTriggerStaticSolid shows with
// the body on the trigger. IgnoredLayers differs from StaticTriggerDynamicSolid only in the layer
// setting, so that setting alone accounts for its silence.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerPairRuleTest,
    ::testing::Values(PairCase{"StaticTriggerStaticSolid", false, false, false, 0, false, false},
                      PairCase{"StaticTriggerStaticTrigger", false, false, true, 0, false, false},
                      PairCase{"StaticTriggerKinematicSolid", false, false, false, 1, false, true},
                      PairCase{"StaticTriggerDynamicSolid", false, false, false, 2, false, true},
                      PairCase{"StaticTriggerKinematicTrigger", false, false, true, 1, false, true},
                      PairCase{"KinematicTriggerStaticSolid", true, true, false, 0, false, true},
                      PairCase{"IgnoredLayers", false, false, false, 2, true, false}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

TEST_F(TriggerEventsTest, HooksNameTheTouchedColliderOfABodyWithSeveralShapes) {
    Node* zone = MakeZone();
    (void)zone;
    // A gravity-free body with two boxes 6 m apart; only the right one overlaps the zone.
    Node* body = MakeNode("Twin", glm::vec3(3.0f, 0.0f, 0.0f));
    auto* left = AddBox(body, glm::vec3(0.5f));
    // Centres are relative to the node at x = 3, so this box sits at x = -3, clear of the zone's
    // edge at -1.
    left->SetCenter(glm::vec3(-6.0f, 0.0f, 0.0f));
    auto* right = AddBox(body, glm::vec3(0.5f));
    // 3 - 2.5 puts this box at x = 0.5, inside the zone.
    right->SetCenter(glm::vec3(-2.5f, 0.0f, 0.0f));
    Add<Rigidbody>(body)->SetUseGravity(false);

    // Keeps the collider itself, because the recorder's log holds just the node name and could not
    // tell the two boxes apart.
    struct Who : Component {
        std::vector<Collider*> entered;
        void OnTriggerEnter(Collider& other) override { entered.push_back(&other); }
    };
    auto* who = Add<Who>(zone);
    RunSteps(2);
    ASSERT_EQ(who->entered.size(), 1u);
    EXPECT_EQ(who->entered[0], right);
}

}  // namespace
}  // namespace th::test
