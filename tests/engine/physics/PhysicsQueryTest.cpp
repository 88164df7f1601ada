/*
 * Checks sphere overlaps and raycasts of PhysicsWorld against exact shapes, then their ordering,
 * filters, reaction to changes and handling of bad input. The first two groups are tables: a case
 * names a shape and a query, AddShape puts the shape on a node, and one test body compares the
 * result. Their expected numbers rest on the colliders' default sizes. The remaining tests place
 * nodes by hand through the PhysicsTest helpers and query the fixture's scene.
 */
#include <cmath>
#include <functional>

#include "PhysicsFixture.h"
#include "engine/core/MathUtil.h"

namespace th::test {
namespace {

// One bit per layer with all 32 set, so no layer is filtered out.
constexpr uint32_t kAll = 0xffffffffu;

struct ShapeCase {
    ShapeKind kind;
    // Passed as (x, y, z) to SetLocalEulerAngles, so {0, 45, 0} is a turn about Y.
    glm::vec3 yawPitchRoll{0.0f};  // Euler degrees of the node
};

// Leaves the collider at its default size. The distances in both case tables are computed from the
// sizes noted here, so a changed default breaks them.
Collider* AddShape(Node* n, ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Box:
            return n->AddComponent<BoxCollider>();  // 1 x 1 x 1
        case ShapeKind::Sphere:
            return n->AddComponent<SphereCollider>();  // radius 0.5
        case ShapeKind::Capsule:
            return n->AddComponent<CapsuleCollider>();  // radius 0.5, height 2, along Y
        case ShapeKind::Cylinder:
            return n->AddComponent<CylinderCollider>();  // radius 0.5, height 1
    }
    // Reached only by a value outside the four kinds.
    return nullptr;
}

struct OverlapCase {
    const char* name;
    ShapeCase shape;
    glm::vec3 centre;
    float radius;
    bool touches;
};

class OverlapExactnessTest : public PhysicsTest, public ::testing::WithParamInterface<OverlapCase> {};

// Every "miss" case lies inside the shape's bounding box grown by the query radius, where a bounds test
// alone would report it.
TEST_P(OverlapExactnessTest, CountsOnlyWhereTheShapeItselfIsReached) {
    const OverlapCase& c = GetParam();
    Node* n = MakeNode("Shape", glm::vec3(0.0f));
    n->GetTransform().SetLocalEulerAngles(c.shape.yawPitchRoll);
    AddShape(n, c.shape.kind);
    std::vector<Collider*> found;
    // There is a single shape in the scene, so the count is either 1 or 0.
    World().OverlapSphere(c.centre, c.radius, kAll, found);
    EXPECT_EQ(found.size(), c.touches ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Boundary, OverlapExactnessTest,
    ::testing::Values(
        OverlapCase{"CapsuleSideReached", {ShapeKind::Capsule}, {0.69f, 0.0f, 0.0f}, 0.2f, true},
        OverlapCase{"CapsuleSideMissed", {ShapeKind::Capsule}, {0.71f, 0.0f, 0.0f}, 0.2f, false},
        OverlapCase{"CapsuleCapReached", {ShapeKind::Capsule}, {0.0f, 1.19f, 0.0f}, 0.2f, true},
        OverlapCase{"CapsuleBoundsCornerMissed", {ShapeKind::Capsule}, {0.55f, 1.05f, 0.55f}, 0.2f, false},
        OverlapCase{"BoxCornerReached", {ShapeKind::Box}, {0.6f, 0.6f, 0.6f}, 0.2f, true},
        OverlapCase{"BoxCornerMissed", {ShapeKind::Box}, {0.62f, 0.62f, 0.62f}, 0.2f, false},
        OverlapCase{
            "TurnedBoxFaceMissed", {ShapeKind::Box, {0.0f, 45.0f, 0.0f}}, {0.6f, 0.0f, 0.6f}, 0.2f, false},
        OverlapCase{
            "TurnedBoxCornerReached", {ShapeKind::Box, {0.0f, 45.0f, 0.0f}}, {0.85f, 0.0f, 0.0f}, 0.2f, true},
        OverlapCase{"SphereReached", {ShapeKind::Sphere}, {0.0f, 0.0f, 0.69f}, 0.2f, true},
        OverlapCase{"SphereBoundsCornerMissed", {ShapeKind::Sphere}, {0.45f, 0.45f, 0.45f}, 0.2f, false},
        OverlapCase{"CylinderRimReached", {ShapeKind::Cylinder}, {0.6f, 0.6f, 0.0f}, 0.2f, true},
        OverlapCase{"CylinderRimMissed", {ShapeKind::Cylinder}, {0.65f, 0.65f, 0.0f}, 0.2f, false},
        OverlapCase{"LyingCylinderSideReached",
                    {ShapeKind::Cylinder, {0.0f, 0.0f, 90.0f}},
                    {0.0f, 0.69f, 0.0f},
                    0.2f,
                    true},
        OverlapCase{"ZeroRadiusInside", {ShapeKind::Box}, {0.49f, 0.0f, 0.0f}, 0.0f, true}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

// For a case with `hits` false, distance and normal are never compared and are left at zero.
struct RayCase {
    const char* name;
    ShapeCase shape;
    glm::vec3 origin;
    glm::vec3 direction;
    float maxDistance;
    bool hits;
    float distance;
    glm::vec3 normal;
};

class RayHitTest : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayHitTest, ReportsEntryPointDistanceAndNormal) {
    const RayCase& c = GetParam();
    // The shape's centre is at y = 1, so a default box or cylinder spans y from 0.5 to 1.5 and a
    // capsule from 0 to 2.
    Node* n = MakeNode("Shape", glm::vec3(0.0f, 1.0f, 0.0f));
    n->GetTransform().SetLocalEulerAngles(c.shape.yawPitchRoll);
    AddShape(n, c.shape.kind);
    RaycastHit hit;
    ASSERT_EQ(World().Raycast(c.origin, c.direction, c.maxDistance, kAll, hit), c.hits);
    if (!c.hits) {
        return;
    }
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    // The direction is normalized because distances are in metres along the ray, not multiples of
    // the given vector: SphereFromSide passes (2, 0, 0) and still expects 4.5.
    const glm::vec3 point = c.origin + glm::normalize(c.direction) * c.distance;
    EXPECT_NEAR(glm::distance(hit.point, point), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0.0f, 1e-4f);
}

// Stands for a ray without a length limit, which Raycast has to accept.
const float kInfinity = std::numeric_limits<float>::infinity();

// From y = 5 down to the box top at 1.5 is 3.5, so a limit of 3.4 finds nothing. The capsule's top
// is at 2, giving 3.0. For the turned box the ray at z = 0.2 meets the face where (z - x) /
// sqrt(2) = 0.5, so x = 0.2 - 0.707 = -0.507, which is 4.493 from x = -5. The capsule corner case
// passes 0.45 * sqrt(2) = 0.636 from the axis, outside the radius of 0.5. A ray that starts inside
// a shape does not hit it.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RayHitTest,
    ::testing::Values(
        RayCase{
            "BoxFromAbove", {ShapeKind::Box}, {0.2f, 5.0f, 0.1f}, {0, -1, 0}, 10.0f, true, 3.5f, {0, 1, 0}},
        // Turned 45 degrees, the box's -X face looks toward (-1, 0, 1) and lies 0.5 m from its centre.
        RayCase{"TurnedBoxFace",
                {ShapeKind::Box, {0, 45, 0}},
                {-5, 1, 0.2f},
                {1, 0, 0},
                10.0f,
                true,
                5.2f - std::sqrt(0.5f),
                glm::normalize(glm::vec3(-1, 0, 1))},
        RayCase{
            "SphereFromSide", {ShapeKind::Sphere}, {-5, 1, 0}, {2, 0, 0}, kInfinity, true, 4.5f, {-1, 0, 0}},
        RayCase{
            "CapsuleCapFromAbove", {ShapeKind::Capsule}, {0, 5, 0}, {0, -1, 0}, 10.0f, true, 3.0f, {0, 1, 0}},
        RayCase{"CapsuleSide", {ShapeKind::Capsule}, {0, 1.4f, -5}, {0, 0, 1}, 10.0f, true, 4.5f, {0, 0, -1}},
        RayCase{
            "CylinderTopFace", {ShapeKind::Cylinder}, {0.3f, 5, 0}, {0, -1, 0}, 10.0f, true, 3.5f, {0, 1, 0}},
        RayCase{
            "CylinderSide", {ShapeKind::Cylinder}, {5, 1.2f, 0}, {-1, 0, 0}, 10.0f, true, 4.5f, {1, 0, 0}},
        RayCase{"TooShort", {ShapeKind::Box}, {0, 5, 0}, {0, -1, 0}, 3.4f, false, 0, {}},
        RayCase{"PassesBesideCapsuleBoundsCorner",
                {ShapeKind::Capsule},
                {0.45f, 5, 0.45f},
                {0, -1, 0},
                10.0f,
                false,
                0,
                {}},
        RayCase{"StartsInside", {ShapeKind::Sphere}, {0, 1, 0}, {0, -1, 0}, 10.0f, false, 0, {}}),
    [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

class PhysicsQueryTest : public PhysicsTest {};

TEST_F(PhysicsQueryTest, RaycastAllIsSortedByDistanceThenId) {
    // Two identical boxes at y = 0 (the later one first in the scene graph), one at y = -3.
    Node* low = MakeNode("Low", glm::vec3(0, -3, 0));
    AddBox(low, glm::vec3(1.0f));
    Node* first = MakeNode("First", glm::vec3(0.0f));
    BoxCollider* firstBox = AddBox(first, glm::vec3(1.0f));
    Node* second = MakeNode("Second", glm::vec3(0.0f));
    BoxCollider* secondBox = AddBox(second, glm::vec3(1.0f));
    // States the premise of the test: the two boxes tie on distance, so only the id can decide
    // which comes first.
    ASSERT_LT(firstBox->Id(), secondBox->Id());

    std::vector<RaycastHit> hits;
    World().RaycastAll(glm::vec3(0, 10, 0), glm::vec3(0, -1, 0), 100.0f, kAll, hits);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, firstBox);
    EXPECT_EQ(hits[1].collider, secondBox);
    EXPECT_EQ(&hits[2].collider->GetNode(), low);
    EXPECT_FLOAT_EQ(hits[0].distance, 9.5f);
    EXPECT_FLOAT_EQ(hits[2].distance, 12.5f);
}

TEST_F(PhysicsQueryTest, LayerMasksAndTriggerChoiceFilterBothQueries) {
    Layers::Define(1, "People");
    Layers::Define(2, "Water");
    Node* person = MakeNode("Person", glm::vec3(0.0f));
    person->SetLayer(1);
    AddSphere(person, 0.5f);
    Node* water = MakeNode("Water", glm::vec3(0, -2, 0));
    water->SetLayer(2);
    AddBox(water, glm::vec3(10, 1, 10));
    // Stays on the Default layer, which is why the masks below find it under that name. It is the
    // only trigger here.
    Node* zone = MakeNode("Zone", glm::vec3(0, -1, 0));
    AddBox(zone, glm::vec3(3.0f), true);

    std::vector<Collider*> found;
    // The sphere spans y from -3 to 1 and touches all three shapes, so whatever is absent from a
    // result was removed by the mask or the trigger choice.
    auto overlap = [&](uint32_t mask, TriggerQuery t) {
        World().OverlapSphere(glm::vec3(0, -1, 0), 2.0f, mask, found, t);
        return Names(found);
    };
    auto rays = [&](uint32_t mask, TriggerQuery t) {
        std::vector<RaycastHit> hits;
        World().RaycastAll(glm::vec3(0, 5, 0), glm::vec3(0, -1, 0), 20.0f, mask, hits, t);
        std::vector<std::string> names;
        for (const RaycastHit& h : hits) {
            names.push_back(h.collider->GetNode().Name());
        }
        return names;
    };
    using List = std::vector<std::string>;
    EXPECT_EQ(overlap(kAll, TriggerQuery::Include), (List{"Person", "Water", "Zone"}));
    EXPECT_EQ(overlap(kAll, TriggerQuery::Ignore), (List{"Person", "Water"}));
    EXPECT_EQ(overlap(Layers::Mask({"People"}), TriggerQuery::Include), (List{"Person"}));
    EXPECT_EQ(overlap(Layers::Mask({"Water", "Default"}), TriggerQuery::Include), (List{"Water", "Zone"}));
    // Person and Zone both have their top at y = 0.5, 4.5 m down the ray, so the id breaks the
    // tie. Water's top at -1.5 comes last at 6.5 m, although it was created before Zone.
    EXPECT_EQ(rays(kAll, TriggerQuery::Include), (List{"Person", "Zone", "Water"}));
    EXPECT_EQ(rays(Layers::Mask({"Water"}), TriggerQuery::Include), (List{"Water"}));
    // The only collider on Default is the trigger, so leaving triggers out empties the result.
    EXPECT_EQ(rays(Layers::Mask({"Default"}), TriggerQuery::Ignore), List{});
}

TEST_F(PhysicsQueryTest, SwitchedOffCollidersAreNotFoundUntilSwitchedOnAgain) {
    Node* a = MakeNode("A", glm::vec3(0.0f));
    SphereCollider* sphere = AddSphere(a, 0.5f);
    // At x = 0.5 with radius 0.5 its surface passes through the origin, so the small query there
    // touches both spheres.
    Node* b = MakeNode("B", glm::vec3(0.5f, 0, 0));
    AddSphere(b, 0.5f);
    std::vector<Collider*> found;
    // Reuses `found` on purpose: the query has to replace the old contents, or A and B would still
    // be listed after being switched off.
    auto names = [&] {
        World().OverlapSphere(glm::vec3(0.0f), 0.1f, kAll, found);
        return Names(found);
    };
    using List = std::vector<std::string>;
    EXPECT_EQ(names(), (List{"A", "B"}));
    // Covers both ways of switching off, the collider's own flag and the node's activity. No step
    // runs before the next query, so both must take effect at once.
    sphere->SetEnabled(false);
    b->SetActive(false);
    EXPECT_EQ(names(), List{});
    sphere->SetEnabled(true);
    b->SetActive(true);
    EXPECT_EQ(names(), (List{"A", "B"}));
}

TEST_F(PhysicsQueryTest, NodeScaleScalesShapesAndARuntimeScaleChangeRebuildsThem) {
    Node* n = MakeNode("Ball", glm::vec3(0.0f));
    n->GetTransform().SetLocalScale(glm::vec3(2.0f));
    AddSphere(n, 0.5f);
    std::vector<Collider*> found;
    // The query reaches in to 1.1 - 0.15 = 0.95, inside the scaled radius of 1.0 but far outside
    // the unscaled 0.5.
    World().OverlapSphere(glm::vec3(1.1f, 0, 0), 0.15f, kAll, found);
    EXPECT_EQ(found.size(), 1u) << "radius 0.5 at scale 2 reaches 1.0";

    n->GetTransform().SetLocalScale(glm::vec3(1.0f));
    // Gives the world one physics step to pick up the new scale before the shape is queried again.
    RunSteps(1);
    World().OverlapSphere(glm::vec3(1.1f, 0, 0), 0.15f, kAll, found);
    EXPECT_TRUE(found.empty());

    // A capsule scaled along its axis keeps round caps: radius by the across scale, length by the axis.
    Node* c = MakeNode("Capsule", glm::vec3(10, 0, 0));
    c->GetTransform().SetLocalScale(glm::vec3(1, 3, 1));
    AddCapsule(c, 0.5f, 2.0f);
    // Height 2 at scale 3 is 6 m, so the tip is 3 m from the centre and a query at 2.9 lies inside
    // it. The query at the side reaches in to 0.55; it would touch if the radius had grown with
    // the length to 1.5.
    World().OverlapSphere(glm::vec3(10, 2.9f, 0), 0.05f, kAll, found);
    EXPECT_EQ(found.size(), 1u) << "tips at +-3 m";
    World().OverlapSphere(glm::vec3(10.6f, 0, 0), 0.05f, kAll, found);
    EXPECT_TRUE(found.empty()) << "radius stays 0.5";
}

// Covers a NaN centre, a negative radius, a direction of zero length and a NaN distance, each with
// its other arguments valid.
TEST_F(PhysicsQueryTest, BadQueryInputIsAnErrorAndFindsNothing) {
    MemoryLogSink sink;
    Node* n = MakeNode("Ball", glm::vec3(0.0f));
    AddSphere(n, 0.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both lists start with one entry, so finding them empty shows that a refused query still
    // clears its output and leaves no stale results.
    std::vector<Collider*> found{nullptr};
    std::vector<RaycastHit> hits{RaycastHit{}};
    World().OverlapSphere(glm::vec3(nan), 1.0f, kAll, found);
    EXPECT_TRUE(found.empty());
    World().OverlapSphere(glm::vec3(0.0f), -1.0f, kAll, found);
    EXPECT_TRUE(found.empty());
    World().RaycastAll(glm::vec3(0, 5, 0), glm::vec3(0.0f), 10.0f, kAll, hits);
    EXPECT_TRUE(hits.empty());
    World().RaycastAll(glm::vec3(0, 5, 0), glm::vec3(0, -1, 0), nan, kAll, hits);
    EXPECT_TRUE(hits.empty());
    // One log entry for each of the four refused queries.
    EXPECT_EQ(sink.Entries().size(), 4u);
}

}  // namespace
}  // namespace th::test
