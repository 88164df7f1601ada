/*
 * Tests ShapesOverlap on placed boxes, capsules and cylinders, without a physics world. A table of
 * hand-placed pairs pins down the answer just inside and just outside contact. A random test then
 * compares thousands of box-box and box-capsule pairs with separately written references,
 * BoxesOverlapSat and CapsuleBoxGap, which share no code with the function under test beyond the
 * shape types and math library.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/core/MathUtil.h"
#include "engine/physics/ShapeOverlap.h"

namespace th {
namespace {

// Fills every size field whatever the kind, so the table's cases differ mainly in kind, place and
// turn. For a capsule halfHeight covers the straight part, and the tips lie at 0.5 + 0.5 = 1; for
// a cylinder it is the whole half height.
PlacedShape Make(ShapeKind kind, const glm::vec3& at, const glm::vec3& degrees = glm::vec3(0.0f)) {
    PlacedShape s;
    s.desc.kind = kind;
    s.desc.halfExtents = glm::vec3(0.5f);  // boxes: 1 x 1 x 1
    s.desc.radius = 0.5f;
    s.desc.halfHeight = 0.5f;  // capsules 2 m tip to tip, cylinders 1 m tall, both along Y
    s.desc.axis = 1;
    s.position = at;
    s.rotation = QuatFromEuler(degrees);
    return s;
}

struct OverlapCase {
    const char* name;
    PlacedShape a;
    PlacedShape b;
    bool overlap;
};

class ShapeOverlapTest : public ::testing::TestWithParam<OverlapCase> {};

// Each pair sits 1 cm either side of touching, in both argument orders.
TEST_P(ShapeOverlapTest, DecidesAtTheSurface) {
    EXPECT_EQ(ShapesOverlap(GetParam().a, GetParam().b), GetParam().overlap);
    EXPECT_EQ(ShapesOverlap(GetParam().b, GetParam().a), GetParam().overlap);
}

// About 1.2071: the turned box's edge reaches 0.7071 towards the other box, whose face is at 0.5,
// so the two touch when the centres are this far apart.
const float kDiag = 0.5f + std::sqrt(0.5f);  // centre to corner of a unit box turned 45 degrees, plus 0.5

// A turn of 90 about Z lays a capsule along X. At y = 1.01 its underside is at 0.51, against the
// box top at 0.5; crossed capsules 1.01 apart compare with radii that sum to 1. At the box edge
// the cylinder's centre is offset by (1, 0, 1) * 0.51 / sqrt(2), a vector of length 0.51 against
// the radius of 0.5. The capsule over the rim has its bottom at 1.51 - 1 = 0.51, straight above
// the edge of the cylinder's top.
INSTANTIATE_TEST_SUITE_P(Pairs, ShapeOverlapTest,
                         ::testing::
                             Values(
                                 OverlapCase{"BoxFacesApart", Make(ShapeKind::Box, {}),
                                             Make(ShapeKind::Box, {1.01f, 0, 0}), false},
                                 OverlapCase{"BoxFacesIn", Make(ShapeKind::Box, {}),
                                             Make(ShapeKind::Box, {0.99f, 0.3f, 0}), true},
                                 OverlapCase{"BoxCornersApart", Make(ShapeKind::Box, {}),
                                             Make(ShapeKind::Box, {1.01f, 1.01f, 1.01f}), false},
                                 OverlapCase{"BoxCornersIn", Make(ShapeKind::Box, {}),
                                             Make(ShapeKind::Box, {0.99f, 0.99f, 0.99f}), true},
                                 OverlapCase{"TurnedBoxEdgeApart", Make(ShapeKind::Box, {}),
                                             Make(ShapeKind::Box, {kDiag + 0.01f, 0, 0}, {0, 45, 0}), false},
                                 OverlapCase{"TurnedBoxEdgeIn", Make(ShapeKind::Box, {}),
                                             Make(ShapeKind::Box, {kDiag - 0.01f, 0, 0}, {0, 45, 0}), true},
                                 OverlapCase{"CapsuleBesideBoxApart", Make(ShapeKind::Capsule, {1.01f, 0, 0}),
                                             Make(ShapeKind::Box, {}), false},
                                 OverlapCase{"CapsuleBesideBoxIn", Make(ShapeKind::Capsule, {0.99f, 0.4f, 0}),
                                             Make(ShapeKind::Box, {}), true},
                                 OverlapCase{
                                     "LyingCapsuleOnBoxApart",
                                     Make(ShapeKind::Capsule, {0.3f, 1.01f, 0}, {0, 0, 90}),
                                     Make(ShapeKind::Box, {}), false},
                                 OverlapCase{"LyingCapsuleOnBoxIn",
                                             Make(ShapeKind::Capsule, {0.3f, 0.99f, 0}, {0, 0, 90}),
                                             Make(ShapeKind::Box, {}), true},
                                 OverlapCase{"CapsuleInsideBigBox", Make(ShapeKind::Capsule, {0.1f, 0, 0}),
                                             [] {
                                                 // The capsule lies wholly inside the 20 m box, so
                                                 // the surfaces never meet; containment has to count
                                                 // as overlap.
                                                 PlacedShape s = Make(ShapeKind::Box, {});
                                                 s.desc.halfExtents = glm::vec3(10.0f);
                                                 return s;
                                             }(),
                                             true},
                                 OverlapCase{"CrossedCapsulesApart", Make(ShapeKind::Capsule, {}),
                                             Make(ShapeKind::Capsule, {0, 0, 1.01f}, {0, 0, 90}), false},
                                 OverlapCase{"CrossedCapsulesIn", Make(ShapeKind::Capsule, {}),
                                             Make(ShapeKind::Capsule, {0, 0, 0.99f}, {0, 0, 90}), true},
                                 OverlapCase{"CylinderBesideBoxApart",
                                             Make(ShapeKind::Cylinder, {1.01f, 0, 0}),
                                             Make(ShapeKind::Box, {}), false},
                                 OverlapCase{"CylinderBesideBoxIn", Make(ShapeKind::Cylinder, {0.99f, 0, 0}),
                                             Make(ShapeKind::Box, {}), true},
                                 // The rim passes the box's vertical edge at (0.5, y, 0.5) along the
                                 // diagonal.
                                 OverlapCase{"CylinderAtBoxEdgeApart",
                                             Make(ShapeKind::Cylinder,
                                                  glm::vec3(0.5f, 0, 0.5f) +
                                                      glm::vec3(1, 0, 1) * (0.51f / std::sqrt(2.0f))),
                                             Make(ShapeKind::Box, {}), false},
                                 OverlapCase{"CylinderAtBoxEdgeIn",
                                             Make(ShapeKind::Cylinder,
                                                  glm::vec3(0.5f, 0, 0.5f) +
                                                      glm::vec3(1, 0, 1) * (0.49f / std::sqrt(2.0f))),
                                             Make(ShapeKind::Box, {}), true},
                                 OverlapCase{"StackedCylindersApart", Make(ShapeKind::Cylinder, {}),
                                             Make(ShapeKind::Cylinder, {0.4f, 1.01f, 0}), false},
                                 OverlapCase{"StackedCylindersIn", Make(ShapeKind::Cylinder, {}),
                                             Make(ShapeKind::Cylinder, {0.4f, 0.99f, 0}), true},
                                 OverlapCase{"CapsuleOverCylinderRimApart",
                                             Make(ShapeKind::Capsule, {0.5f, 1.51f, 0}),
                                             Make(ShapeKind::Cylinder, {}), false},
                                 OverlapCase{"CapsuleOverCylinderRimIn",
                                             Make(ShapeKind::Capsule, {0.5f, 1.49f, 0}),
                                             Make(ShapeKind::Cylinder, {}), true}),
                         [](const ::testing::TestParamInfo<OverlapCase>& info) {
                             return std::string(info.param.name);
                         });

// Independent references: the separating axis test for two boxes, and for a capsule against a box a
// ternary search of the (convex) distance from the capsule's segment to the box.
bool BoxesOverlapSat(const PlacedShape& a, const PlacedShape& b) {
    const glm::mat3 ra = glm::mat3_cast(a.rotation);
    const glm::mat3 rb = glm::mat3_cast(b.rotation);
    std::vector<glm::vec3> axes;
    for (int i = 0; i < 3; ++i) {
        axes.push_back(ra[i]);
        axes.push_back(rb[i]);
        for (int j = 0; j < 3; ++j) {
            // Two boxes can be separated by a plane parallel to one edge of each, which no face
            // normal may find, so the nine edge pairs join the six face normals.
            axes.push_back(glm::cross(ra[i], rb[j]));
        }
    }
    const glm::vec3 t = b.position - a.position;
    for (const glm::vec3& axis : axes) {
        // Parallel edges have a cross product near zero, which has no direction to normalize.
        // Skipping it loses nothing, because the face normals already decide such a case.
        if (glm::dot(axis, axis) < 1e-8f) {
            continue;
        }
        const glm::vec3 n = glm::normalize(axis);
        float pa = 0.0f;
        float pb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            // Adds up how far the box reaches along n from its centre. A unit box turned 45
            // degrees gives 0.5 * 0.7071 twice, so 0.7071, the figure behind kDiag.
            pa += a.desc.halfExtents[i] * std::abs(glm::dot(ra[i], n));
            pb += b.desc.halfExtents[i] * std::abs(glm::dot(rb[i], n));
        }
        // One axis with a gap is enough to prove the boxes apart. Exact touching is not a gap and
        // counts as overlap.
        if (std::abs(glm::dot(t, n)) > pa + pb) {
            return false;
        }
    }
    return true;
}

float PointBoxDistance(const PlacedShape& box, const glm::vec3& p) {
    // Moves the point into the box's frame, where the box is axis-aligned; the conjugate equals
    // the inverse only for a unit quaternion.
    const glm::vec3 l = glm::conjugate(box.rotation) * (p - box.position);
    // Clamping gives the nearest point of the box. A point inside is its own nearest point, so the
    // distance is 0 there, never negative.
    return glm::length(l - glm::clamp(l, -box.desc.halfExtents, box.desc.halfExtents));
}

// Negative means overlap. The distance to the box bottoms out at 0, so the result is no lower than
// minus the radius and is not a penetration depth. An upright capsule at x = 1.01 beside a unit
// box has its segment 0.51 from the face, so the gap is 0.01.
float CapsuleBoxGap(const PlacedShape& capsule, const PlacedShape& box) {
    glm::vec3 axis(0.0f);
    axis[capsule.desc.axis] = capsule.desc.halfHeight;
    const glm::vec3 p0 = capsule.position - capsule.rotation * axis;
    const glm::vec3 p1 = capsule.position + capsule.rotation * axis;
    float lo = 0.0f;
    float hi = 1.0f;
    for (int i = 0; i < 200; ++i) {
        const float m1 = lo + (hi - lo) / 3.0f;
        const float m2 = hi - (hi - lo) / 3.0f;
        // The distance is convex along the segment, so the minimum cannot lie beyond the point
        // with the larger value, and that third is dropped. On a tie it lies between the two
        // points, and either third may go.
        if (PointBoxDistance(box, glm::mix(p0, p1, m1)) < PointBoxDistance(box, glm::mix(p0, p1, m2))) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    return PointBoxDistance(box, glm::mix(p0, p1, 0.5f * (lo + hi))) - capsule.desc.radius;
}

TEST(ShapeOverlapRandomTest, AgreesWithIndependentReferencesAwayFromTheSurface) {
    // A fixed seed repeats the same cases from run to run, so the case number in a failure can be
    // found again.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> size(0.05f, 1.5f);
    auto randomPose = [&](PlacedShape& s, float spread) {
        s.position = glm::vec3(unit(rng), unit(rng), unit(rng)) * spread;
        s.rotation = glm::normalize(glm::quat(unit(rng), unit(rng), unit(rng), unit(rng)));
    };
    int boxPairs = 0;
    int capsulePairs = 0;
    for (int i = 0; i < 4000; ++i) {
        PlacedShape a;
        a.desc.kind = ShapeKind::Box;
        a.desc.halfExtents = glm::vec3(size(rng), size(rng), size(rng));
        randomPose(a, 0.0f);
        PlacedShape b;
        if (i % 2 == 0) {
            b.desc.kind = ShapeKind::Box;
            b.desc.halfExtents = glm::vec3(size(rng), size(rng), size(rng));
            randomPose(b, 3.0f);
            ++boxPairs;
            ASSERT_EQ(ShapesOverlap(a, b), BoxesOverlapSat(a, b)) << "case " << i;
        } else {
            b.desc.kind = ShapeKind::Capsule;
            b.desc.radius = size(rng) * 0.5f;
            b.desc.halfHeight = size(rng);
            // i is odd in this branch, yet i % 3 still reaches all three axes: 1, 3, 5 give 1, 0,
            // 2.
            b.desc.axis = i % 3;
            randomPose(b, 3.0f);
            const float gap = CapsuleBoxGap(b, a);
            // Within 1 mm of touching, rounding may tip either calculation, so these cases are
            // left out.
            if (std::abs(gap) < 1e-3f) {
                continue;
            }
            ++capsulePairs;
            ASSERT_EQ(ShapesOverlap(a, b), gap < 0.0f) << "case " << i << " gap " << gap;
        }
    }
    // Guards against a run that compares too little: 2000 capsule cases are drawn, and more than
    // half have to survive the skip above.
    EXPECT_GT(boxPairs, 1000);
    EXPECT_GT(capsulePairs, 1000);
}

}  // namespace
}  // namespace th
