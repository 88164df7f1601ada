/*
 * Checks the rotation convention, placement through parents, and how activity follows the
 * hierarchy. Expected vectors are compared component by component within a tolerance through
 * ExpectNear. The tests with nodes each build a Scene and change it step by step, so later checks
 * depend on the earlier moves.
 */
#include <gtest/gtest.h>

#include "engine/core/MathUtil.h"
#include "engine/core/Scene.h"

namespace th {
namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, EulerConventionsAndRoundTrip) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 forward;  // where +Z ends up
    };
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}},                             // yaw right turns forward to +X
        {{0, -90, 0}, {-1, 0, 0}},                           //
        {{90, 0, 0}, {0, -1, 0}},                            // pitch down
        {{0, 180, 0}, {0, 0, -1}}, {{0, 0, 90}, {0, 0, 1}},  // roll keeps forward
    };
    for (const Case& c : cases) {
        const glm::quat q = QuatFromEuler(c.euler);
        ExpectNear(q * kForward, c.forward);
    }
    // 350 and 270 must come back as they are and not as -10 and -90. The tolerance is wider
    // because degrees are far larger numbers than unit vectors.
    for (const glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(350, 45, 5), glm::vec3(0, 270, 0)}) {
        ExpectNear(EulerFromQuat(QuatFromEuler(e)), e, 1e-3f);
    }
}

TEST(TransformTest, WorldPlacementThroughParentsAndReparenting) {
    Scene scene;
    Node* carrier = scene.CreateNode("carrier");
    carrier->GetTransform().SetPosition({10, 0, 0});
    carrier->GetTransform().SetEulerAngles({0, 90, 0});
    Node* soldier = scene.CreateNode("soldier", carrier);
    // The carrier's yaw of 90 turns this local +Z offset into world +X: 10 + 2 = 12.
    soldier->GetTransform().SetLocalPosition({0, 0, 2});
    ExpectNear(soldier->GetTransform().Position(), {12, 0, 0});
    ExpectNear(carrier->GetTransform().InverseTransformPoint({12, 0, 0}), {0, 0, 2});

    // worldPositionStays keeps the world placement; without it the local values stay.
    soldier->SetParent(nullptr, true);
    ExpectNear(soldier->GetTransform().Position(), {12, 0, 0});
    // The local (12, 0, 0) is now read in the carrier's turned frame, where local +X points to
    // world -Z, so the soldier jumps to (10, 0, -12).
    soldier->SetParent(carrier, false);
    ExpectNear(soldier->GetTransform().LocalPosition(), {12, 0, 0});
    EXPECT_EQ(scene.Roots().size(), 1u);

    // A cycle is refused.
    carrier->SetParent(soldier);
    EXPECT_EQ(carrier->Parent(), nullptr);
}

TEST(TransformTest, ReparentingUnderAnInactiveParentSwitchesOff) {
    Scene scene;
    Node* off = scene.CreateNode("off");
    off->SetActive(false);
    Node* n = scene.CreateNode("n");
    n->SetParent(off);
    EXPECT_FALSE(n->ActiveInHierarchy());
    // The node's own switch was never touched, so leaving the inactive parent is enough to make it
    // active again.
    n->SetParent(nullptr);
    EXPECT_TRUE(n->ActiveInHierarchy());
}

}  // namespace
}  // namespace th
