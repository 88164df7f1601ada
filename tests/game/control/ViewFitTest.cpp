#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/control/ViewFit.h"

namespace game {
namespace {

/// The viewport fractions of `p` for a camera at `at` looking along +z (identity rotation).
glm::vec2 Viewport(const ViewFit::Lens& lens, const glm::vec3& at, const glm::vec3& p) {
    const float halfHeight = std::tan(glm::radians(lens.fieldOfViewDegrees) * 0.5f);
    const glm::vec3 q = p - at;
    return {0.5f + 0.5f * q.x / (halfHeight * lens.aspect * q.z), 0.5f + 0.5f * q.y / (halfHeight * q.z)};
}

// The camera takes the nearest place along its view at which the points fit, no nearer and no farther
// than allowed, with the points centred across the view and most of the spare room above them.
TEST(ViewFitTest, TheNearestPlaceThatFitsIsTakenWithinItsLimits) {
    ViewFit::Lens lens;
    lens.fieldOfViewDegrees = 90.0f;  // half height = depth
    ViewFit::Safe safe{0.1f, 0.9f, 0.2f, 0.8f};
    struct Case {
        float halfWidth;          ///< the points lie at x = +-halfWidth, y = 0, z = 10
        float nearest, farthest;  ///< limits of the move along the view, metres
        float expectZ;            ///< where the camera ends along the view
        float expectEdge;         ///< the outermost point's viewport x, or -1 when not checked
    };
    const Case cases[] = {
        {4.0f, 0.0f, 20.0f, -0.0f, -1.0f},  // already fits: stays at the anchor (never nearer)
        {12.0f, 0.0f, 20.0f, -5.0f, 0.9f},  // backs away to 15 m, the points on the safe edges
        {12.0f, 0.0f, 2.0f, -2.0f, -1.0f},  // cannot fit: the farthest allowed
        {2.0f, 7.0f, 0.0f, 7.0f, -1.0f},    // may come nearer: as near as allowed while it fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfWidth);
        const std::vector<glm::vec3> points = {{-c.halfWidth, 0.0f, 10.0f}, {c.halfWidth, 0.0f, 10.0f}};
        const glm::vec3 at = ViewFit::Solve(points, lens, safe, glm::vec3(0.0f), c.nearest, c.farthest);
        EXPECT_NEAR(at.z, c.expectZ, 0.01f);
        EXPECT_NEAR(at.x, 0.0f, 1e-4f) << "centred from side to side";
        if (c.expectEdge >= 0.0f) {
            EXPECT_NEAR(Viewport(lens, at, points[1]).x, c.expectEdge, 0.002f);
            EXPECT_TRUE(ViewFit::Fits(points, lens, safe, at));
            EXPECT_FALSE(ViewFit::Fits(points, lens, safe, at + glm::vec3(0, 0, 0.2f))) << "any nearer cuts";
        }
        // The points sit low in the safe band: four fifths of the spare room above them.
        const float y = Viewport(lens, at, points[0]).y;
        if (ViewFit::Fits(points, lens, safe, at)) {
            EXPECT_NEAR((0.8f - y) / (0.8f - 0.2f), 0.8f, 0.01f);
        }
    }
}

}  // namespace
}  // namespace game
