/*
 * Runs small scenes through fixed physics steps and checks how transforms and rigid bodies drive
 * each other. When code moves a node, the next step carries the new pose into physics, and the
 * result for a dynamic body comes back to the node's transform; queries in between see the old
 * state unless SyncTransforms is called. A parameterized suite hands bad numbers to the setters,
 * and the last test does the same with a pose, to show that the old state survives.
 */
#include <cmath>
#include <functional>

#include "PhysicsFixture.h"
#include "engine/core/MathUtil.h"

namespace th::test {
namespace {

constexpr uint32_t kAll = 0xffffffffu;

class RigidbodyTest : public PhysicsTest {};

TEST_F(RigidbodyTest, ABodyAddedWhileRunningTakesDefaultsAndFalls) {
    Node* platform = MakeNode("Platform", glm::vec3(0, 2, 0));
    AddBox(platform, glm::vec3(4, 0.5f, 4));
    RunSteps(10);
    EXPECT_EQ(platform->GetTransform().Position().y, 2.0f) << "static until it has a body";

    auto* rb = platform->AddComponent<Rigidbody>();
    EXPECT_EQ(rb->Mass(), 1.0f);
    EXPECT_TRUE(rb->UseGravity());
    EXPECT_FALSE(rb->IsKinematic());
    RunSteps(25);
    // Bullet integrates velocity first, then position: after n steps of h, y drops g h^2 n (n + 1) / 2.
    const float h = PhysicsWorld::kFixedStep;
    // With h = 0.02 s the drop is 9.81 * 0.0004 * 325 = 1.275 m, so y ends near 0.725 and the
    // speed is 4.905 m/s.
    EXPECT_NEAR(platform->GetTransform().Position().y, 2.0f - 9.81f * h * h * 25 * 26 / 2, 1e-3f);
    EXPECT_NEAR(rb->Velocity().y, -9.81f * h * 25, 1e-3f);
    // The collider was added before the body, so adding the body has to claim colliders already on
    // the node.
    EXPECT_EQ(rb->GetComponent<BoxCollider>()->AttachedRigidbody(), rb);
}

// The carrier has no collider or body, so its move reaches physics through its children: a
// kinematic body and a trigger without a body.
TEST_F(RigidbodyTest, ChildrenOfACarrierMovedByCodeFollowItBeforeTheNextStep) {
    Node* carrier = MakeNode("Carrier", glm::vec3(0.0f));
    Node* soldier = MakeNode("Soldier", glm::vec3(1, 0.9f, 0), carrier);
    CapsuleCollider* capsule = AddCapsule(soldier, 0.3f, 1.8f);
    Add<Rigidbody>(soldier)->SetKinematic(true);
    Node* sensor = MakeNode("Sensor", glm::vec3(-1, 0.5f, 0), carrier);
    BoxCollider* box = AddBox(sensor, glm::vec3(1.0f), true);
    RunSteps(2);

    carrier->GetTransform().SetLocalPosition(glm::vec3(20, 0, 5));
    carrier->GetTransform().SetLocalEulerAngles(glm::vec3(0, 90, 0));
    std::vector<Collider*> found;
    World().OverlapSphere(glm::vec3(21, 0.9f, 5), 0.1f, kAll, found);
    EXPECT_TRUE(found.empty()) << "queries see physics as of the last step";
    World().SyncTransforms();
    // The soldier's local (1, 0.9, 0) turns to (0, 0.9, -1) and lands at (20, 0.9, 4) once the
    // carrier's (20, 0, 5) is added.
    World().OverlapSphere(glm::vec3(20, 0.9f, 4), 0.1f, kAll, found);
    EXPECT_EQ(Names(found), std::vector<std::string>{"Soldier"}) << "unless the world is synced first";

    RunSteps(1);
    for (Collider* c : std::vector<Collider*>{capsule, box}) {
        glm::vec3 p;
        glm::quat q;
        ASSERT_TRUE(c->GetWorldPose(p, q));
        const Transform& t = c->GetTransform();
        EXPECT_NEAR(glm::distance(p, t.TransformPoint(c->Center())), 0.0f, 1e-5f) << c->GetNode().Name();
        // q and -q are the same rotation, so the absolute dot product is compared; it is 1 when
        // both agree.
        EXPECT_NEAR(std::abs(glm::dot(q, t.Rotation())), 1.0f, 1e-6f) << c->GetNode().Name();
    }
    // Yaw 90 turns local +X to world -Z.
    World().OverlapSphere(glm::vec3(20, 0.9f, 4), 0.1f, kAll, found);
    EXPECT_EQ(Names(found), std::vector<std::string>{"Soldier"});
    World().OverlapSphere(glm::vec3(20, 0.5f, 6), 0.1f, kAll, found);
    EXPECT_EQ(Names(found), std::vector<std::string>{"Sensor"});
    World().OverlapSphere(glm::vec3(1, 0.9f, 0), 0.5f, kAll, found);
    EXPECT_TRUE(found.empty()) << "nothing left behind";
}

TEST_F(RigidbodyTest, AColliderOnAChildOfAFallingBodyKeepsUpWithItEveryStep) {
    Node* enemy = MakeNode("Enemy", glm::vec3(0, 10, 0));
    AddSphere(enemy, 0.5f);
    Add<Rigidbody>(enemy);
    Node* hitbox = MakeNode("Hitbox", glm::vec3(1, 0, 0), enemy);
    BoxCollider* box = AddBox(hitbox, glm::vec3(0.5f), true);
    // Checked after each step so that a lag of a single step shows: the first one drops the body
    // by 9.81 * 0.0004 = 0.0039 m, far above the tolerance of 0.00001 m.
    for (int i = 0; i < 20; ++i) {
        RunSteps(1);
        glm::vec3 p;
        glm::quat q;
        ASSERT_TRUE(box->GetWorldPose(p, q));
        EXPECT_NEAR(glm::distance(p, hitbox->GetTransform().Position()), 0.0f, 1e-5f) << "step " << i;
    }
    EXPECT_LT(hitbox->GetTransform().Position().y, 9.5f) << "it fell 0.8 m";
}

// Resting bodies sleep (a still crowd costs next to nothing), and whatever moves under them wakes them:
// ground moved by code, a velocity, a teleport of the body's parent.
TEST_F(RigidbodyTest, RestingBodiesSleepAndWakeWhenTheirWorldMoves) {
    // The ground's top face is at y = 0, so the 0.5 m boxes start in contact with it, their
    // centres at 0.25.
    Node* ground = MakeNode("Ground", glm::vec3(0, -0.5f, 0));
    AddBox(ground, glm::vec3(10, 1, 10));
    Node* carrier = MakeNode("Carrier", glm::vec3(0.0f));
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 3; ++i) {
        Node* n =
            MakeNode("Box" + std::to_string(i), glm::vec3(2.0f * static_cast<float>(i), 0.25f, 0), carrier);
        AddBox(n, glm::vec3(0.5f));
        bodies.push_back(Add<Rigidbody>(n));
    }
    RunSteps(200);
    for (const Rigidbody* b : bodies) {
        ASSERT_TRUE(b->IsSleeping());
    }

    // Lowers the top face to -0.3, so the boxes come to rest at -0.3 + 0.25 = -0.05. The fall
    // takes about 0.25 s, or 13 steps, well within the 50 given below.
    ground->GetTransform().SetLocalPosition(glm::vec3(0, -0.8f, 0));
    RunSteps(1);
    for (const Rigidbody* b : bodies) {
        EXPECT_FALSE(b->IsSleeping()) << "the ground dropped away under it";
    }
    RunSteps(50);
    for (const Rigidbody* b : bodies) {
        EXPECT_NEAR(b->GetTransform().Position().y, -0.05f, 0.02f) << "fell onto the lowered ground";
    }

    RunSteps(200);
    ASSERT_TRUE(bodies[0]->IsSleeping());
    // Just the first body gets a velocity; the other two have to wake from the carrier's move
    // alone.
    bodies[0]->SetVelocity(glm::vec3(1, 0, 0));
    carrier->GetTransform().SetLocalPosition(glm::vec3(0, 0, 1));
    RunSteps(1);
    for (const Rigidbody* b : bodies) {
        EXPECT_FALSE(b->IsSleeping()) << "an order or a move of the parent wakes it";
    }
}

TEST_F(RigidbodyTest, ATeleportedDynamicBodyKeepsItsVelocity) {
    Node* n = MakeNode("Runner", glm::vec3(0.0f));
    AddSphere(n, 0.5f);
    auto* rb = Add<Rigidbody>(n);
    rb->SetUseGravity(false);
    rb->SetVelocity(glm::vec3(2, 0, 0));
    RunSteps(5);
    // The jump of almost 100 m has to count as a new pose and not as motion: spread over one 0.02
    // s step it would be a speed of about 5000 m/s. The step then adds 2 * 0.02 = 0.04 m from the
    // new place.
    n->GetTransform().SetPosition(glm::vec3(100, 0, 0));
    RunSteps(1);
    EXPECT_NEAR(n->GetTransform().Position().x, 100.0f + 2.0f * PhysicsWorld::kFixedStep, 1e-4f);
    EXPECT_FLOAT_EQ(rb->Velocity().x, 2.0f);
}

TEST_F(RigidbodyTest, AKinematicBodyMovedByCodePushesADynamicOne) {
    Node* pusher = MakeNode("Pusher", glm::vec3(-2, 0, 0));
    AddBox(pusher, glm::vec3(1.0f));
    Add<Rigidbody>(pusher)->SetKinematic(true);
    Node* ball = MakeNode("Ball", glm::vec3(0.0f));
    AddSphere(ball, 0.5f);
    auto* rb = Add<Rigidbody>(ball);
    rb->SetUseGravity(false);
    // The box face starts at -1.5 and the ball's surface at -0.5, so 20 steps of 0.05 m close the
    // gap and the other 30 push. The pusher ends at -2 + 2.5 = 0.5.
    for (int i = 0; i < 50; ++i) {
        pusher->GetTransform().SetPosition(pusher->GetTransform().Position() + glm::vec3(0.05f, 0, 0));
        RunSteps(1);
    }
    EXPECT_GT(ball->GetTransform().Position().x, 0.9f);
    EXPECT_GT(rb->Velocity().x, 1.0f) << "the kinematic body moves at 2.5 m/s";
    EXPECT_NEAR(pusher->GetTransform().Position().x, 0.5f, 1e-4f) << "contacts do not move a kinematic body";
}

TEST_F(RigidbodyTest, FrozenAxesStayPutUnderVelocityAndContacts) {
    Node* floor = MakeNode("Floor", glm::vec3(0, -0.5f, 0));
    AddBox(floor, glm::vec3(10, 1, 10));
    Node* n = MakeNode("Soldier", glm::vec3(0, 1.0f, 0));
    n->GetTransform().SetLocalEulerAngles(glm::vec3(0, 30, 0));
    const glm::quat start = n->GetTransform().Rotation();
    AddCapsule(n, 0.3f, 1.8f);
    auto* rb = Add<Rigidbody>(n);
    // Set before the velocities, because the checks below expect the setters to drop frozen
    // components at once, before a step has run.
    rb->SetConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX);
    rb->SetVelocity(glm::vec3(3, 0, 1));
    rb->SetAngularVelocity(glm::vec3(0, 0, 5));
    EXPECT_EQ(rb->Velocity().x, 0.0f);
    EXPECT_EQ(rb->AngularVelocity(), glm::vec3(0.0f));
    // The capsule starts 0.1 m above the floor and falls for about 7 steps, so at 1 m/s it covers
    // roughly 0.13 m along Z before friction can act.
    RunSteps(60);
    EXPECT_EQ(n->GetTransform().Position().x, 0.0f);
    EXPECT_GT(n->GetTransform().Position().z, 0.1f) << "free axes still move (friction stops it soon)";
    EXPECT_NEAR(n->GetTransform().Position().y, 0.9f, 0.02f) << "stands on the floor";
    // An exact comparison: with rotation frozen, not even rounding drift is accepted. The 30
    // degree yaw makes the start differ from identity, so a reset rotation would fail.
    EXPECT_EQ(n->GetTransform().Rotation(), start);
}

// One rejected setter call. apply makes the call, and unchanged compares the property with its
// default, since nothing else has set it on the fresh node.
struct BadValueCase {
    const char* name;
    std::function<void(Node*)> apply;
    std::function<bool(Node*)> unchanged;
};

class BadValueTest : public PhysicsTest, public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(BadValueTest, IsALoggedErrorAndTheOldValueStays) {
    Node* n = MakeNode("Thing", glm::vec3(0, 1, 0));
    n->AddComponent<BoxCollider>();
    n->AddComponent<SphereCollider>();
    n->AddComponent<CapsuleCollider>();
    n->AddComponent<CylinderCollider>();
    n->AddComponent<Rigidbody>();
    // Created after the components, so that messages from setting them up are not counted against
    // the one error expected.
    MemoryLogSink sink;
    GetParam().apply(n);
    EXPECT_EQ(sink.Entries().size(), 1u);
    EXPECT_TRUE(GetParam().unchanged(n));
    // A bad value that slipped past a setter could spread through the simulation; the steps give
    // it the chance to show in the position or velocity.
    RunSteps(3);
    EXPECT_TRUE(IsFinite(n->GetTransform().Position()));
    EXPECT_TRUE(IsFinite(n->GetComponent<Rigidbody>()->Velocity()));
}

// NaN is unequal even to itself, so if a setter stored it, the equality tests in the unchanged
// functions would fail.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Setters, BadValueTest,
    ::testing::Values(
        BadValueCase{"BoxZeroSize",
                     [](Node* n) {
                         n->GetComponent<BoxCollider>()->SetSize({0, 1, 1});
                     },
                     [](Node* n) { return n->GetComponent<BoxCollider>()->Size() == glm::vec3(1.0f); }},
        BadValueCase{"BoxNaNSize",
                     [](Node* n) {
                         n->GetComponent<BoxCollider>()->SetSize({1, kNaN, 1});
                     },
                     [](Node* n) { return n->GetComponent<BoxCollider>()->Size() == glm::vec3(1.0f); }},
        BadValueCase{"SphereNegativeRadius",
                     [](Node* n) { n->GetComponent<SphereCollider>()->SetRadius(-1); },
                     [](Node* n) { return n->GetComponent<SphereCollider>()->Radius() == 0.5f; }},
        BadValueCase{"CapsuleInfiniteHeight",
                     [](Node* n) { n->GetComponent<CapsuleCollider>()->SetHeight(kInf); },
                     [](Node* n) { return n->GetComponent<CapsuleCollider>()->Height() == 2.0f; }},
        BadValueCase{"CylinderZeroRadius", [](Node* n) { n->GetComponent<CylinderCollider>()->SetRadius(0); },
                     [](Node* n) { return n->GetComponent<CylinderCollider>()->Radius() == 0.5f; }},
        BadValueCase{"CentreNaN",
                     [](Node* n) {
                         n->GetComponent<BoxCollider>()->SetCenter({kNaN, 0, 0});
                     },
                     [](Node* n) { return n->GetComponent<BoxCollider>()->Center() == glm::vec3(0.0f); }},
        BadValueCase{"MassZero", [](Node* n) { n->GetComponent<Rigidbody>()->SetMass(0); },
                     [](Node* n) { return n->GetComponent<Rigidbody>()->Mass() == 1.0f; }},
        BadValueCase{"DragNegative", [](Node* n) { n->GetComponent<Rigidbody>()->SetDrag(-1); },
                     [](Node* n) { return n->GetComponent<Rigidbody>()->Drag() == 0.0f; }},
        BadValueCase{"VelocityInfinite",
                     [](Node* n) {
                         n->GetComponent<Rigidbody>()->SetVelocity({kInf, 0, 0});
                     },
                     [](Node* n) { return n->GetComponent<Rigidbody>()->Velocity() == glm::vec3(0.0f); }},
        BadValueCase{"ForceNaN",
                     [](Node* n) {
                         n->GetComponent<Rigidbody>()->AddForce({0, kNaN, 0});
                     },
                     [](Node* n) { return n->GetComponent<Rigidbody>()->Velocity() == glm::vec3(0.0f); }}),
    [](const ::testing::TestParamInfo<BadValueCase>& info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, ANonFinitePoseIsRefusedOnceAndPhysicsKeepsTheLastGoodOne) {
    Node* n = MakeNode("Lost", glm::vec3(3, 0, 0));
    AddSphere(n, 0.5f);
    RunSteps(1);
    MemoryLogSink sink;
    n->GetTransform().SetLocalPosition(glm::vec3(kNaN, 0, 0));
    // The bad pose stays on the node through all five steps, so one log entry means the error is
    // not repeated on each step.
    RunSteps(5);
    EXPECT_EQ(sink.Entries().size(), 1u);
    std::vector<Collider*> found;
    World().OverlapSphere(glm::vec3(3, 0, 0), 0.1f, kAll, found);
    EXPECT_EQ(found.size(), 1u);

    // A finite pose has to be accepted again; the earlier refusal must not cut the node off from
    // physics for good.
    n->GetTransform().SetLocalPosition(glm::vec3(-3, 0, 0));
    RunSteps(1);
    World().OverlapSphere(glm::vec3(-3, 0, 0), 0.1f, kAll, found);
    EXPECT_EQ(found.size(), 1u);
}

}  // namespace
}  // namespace th::test
