/*
 * Checks how a platform picks a neighbour from a heading and how the selection marks are set and
 * cleared. Landing on a platform builds its table of angle windows from _platforms, in the same
 * order, and GetPlatformByAngle then looks a heading up in it. A hit sets the neighbour's isSelect
 * flag and highlight. The tests therefore land on the centre platform before they expect a
 * selection. The boss platform is checked for its landing callback and its highlight.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Highlight.h"
#include "game/platforms/PlatformsFixture.h"

namespace game::testing {
namespace {

class BasePlatformTest : public PlatformsFixture {
protected:
    // Needs a platform that carries a Highlight component, since the result of the lookup is used
    // directly.
    static bool Lit(const BasePlatform& p) { return p.GetComponent<th::Highlight>()->IsOn(); }
};

TEST_F(BasePlatformTest, WindowsAtRightAndLeftSelectByHeading) {
    Platform* center = MakePlatform("Center", {0, 2, 0}, 10);
    Platform* right = MakePlatform("Right", {10, 2, 0}, 10);
    Platform* left = MakePlatform("Left", {-10, 2, 0}, 10);
    center->_platforms = {right, left};

    EXPECT_EQ(center->GetPlatformByAngle(90.0f), nullptr) << "selection works only after landing";
    EXPECT_FALSE(right->isSelect);

    center->Land(nullptr, {});
    ASSERT_EQ(center->angles.size(), 2u);
    // Half the width of a window is asin(radius / distance). A radius of 1 at distance 10 gives
    // about 5.74 degrees, so the neighbour at 90 gets 84.26..95.74.
    EXPECT_NEAR(center->angles[0].x, 84.26f, 0.01f);
    EXPECT_NEAR(center->angles[0].y, 95.74f, 0.01f);
    EXPECT_NEAR(center->angles[1].x, -95.74f, 0.01f);
    EXPECT_NEAR(center->angles[1].y, -84.26f, 0.01f);

    struct Case {
        float angle;
        BasePlatform* expected;
    };
    // The bounds are read back from the table so that the edge cases hit them exactly. The lower
    // bound is outside the window and the upper one inside.
    const float lower = center->angles[0].x;
    const float upper = center->angles[0].y;
    const Case cases[] = {
        {90.0f, right}, {0.0f, nullptr}, {-90.0f, left}, {lower, nullptr}, {upper, right}, {180.0f, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(center->GetPlatformByAngle(c.angle), c.expected) << "angle " << c.angle;
        // The cases run on one platform without a reset, so they also show that a new heading
        // clears the marks of the previous one.
        EXPECT_EQ(right->isSelect, c.expected == right) << "angle " << c.angle;
        EXPECT_EQ(Lit(*right), c.expected == right) << "angle " << c.angle;
        EXPECT_EQ(Lit(*left), c.expected == left) << "angle " << c.angle;
    }

    center->Land(nullptr, {});
    EXPECT_EQ(center->angles.size(), 2u) << "landing again rebuilds the table";
}

TEST_F(BasePlatformTest, OverlapBehindAndTooClose) {
    Platform* center = MakePlatform("Center", {0, 2, 0}, 10);
    // 10 away at 45 and 30 degrees, both 23 degrees wide: 38 lies in both.
    Platform* a = MakePlatform("A", {7.07f, 2, 7.07f}, 10, 2.0f);
    Platform* b = MakePlatform("B", {5.0f, 2, 8.66f}, 10, 2.0f);
    // Straight behind: a window around 180 that does not wrap to -180.
    Platform* behind = MakePlatform("Behind", {0, 2, -20}, 10, 1.7f);
    // Closer than its own radius: no real window.
    Platform* near = MakePlatform("Near", {-1, 2, 0}, 10, 3.0f);
    center->_platforms = {a, b, behind, near};
    center->Land(nullptr, {});
    // Near is 1 away with a radius of 3, and asin(3) has no real value, so its window is NaN. The
    // entry still takes its place in the table.
    EXPECT_TRUE(std::isnan(center->angles[3].x));

    EXPECT_EQ(center->GetPlatformByAngle(38.0f), b) << "the later neighbour wins";
    // Highlight and result differ in an overlap: both windows contain 38 and both platforms light
    // up, though one of them is returned.
    EXPECT_TRUE(Lit(*a));
    EXPECT_TRUE(Lit(*b));
    // Out of A's window (about 33.5..56.5), still in B's (about 18.5..41.5).
    EXPECT_EQ(center->GetPlatformByAngle(25.0f), b);
    EXPECT_FALSE(Lit(*a));
    EXPECT_TRUE(Lit(*b));

    // Behind has the window 180 plus or minus about 4.9, so 179 is inside. The same direction
    // written as -179 lies outside the stored range and finds nothing.
    EXPECT_EQ(center->GetPlatformByAngle(180.0f), behind);
    EXPECT_EQ(center->GetPlatformByAngle(179.0f), behind);
    EXPECT_EQ(center->GetPlatformByAngle(-179.0f), nullptr);
    // Comparisons with NaN are false, so no heading on the whole circle may select Near.
    for (float angle = -180.0f; angle <= 180.0f; angle += 0.5f) {
        EXPECT_NE(center->GetPlatformByAngle(angle), near) << angle;
    }
    EXPECT_FALSE(Lit(*near));
}

TEST_F(BasePlatformTest, RestSelectAndLandClearHighlightOnly) {
    Platform* center = MakePlatform("Center", {0, 2, 0}, 10);
    Platform* right = MakePlatform("Right", {10, 2, 0}, 10);
    center->_platforms = {right};
    center->Land(nullptr, {});
    center->GetPlatformByAngle(90.0f);
    ASSERT_TRUE(Lit(*right));

    // Landing and RestSelect clear different things: landing on the selected platform switches off
    // its highlight but keeps isSelect, and RestSelect then resets the flag.
    right->Land(nullptr, {});
    EXPECT_FALSE(Lit(*right)) << "the arriving platform's highlight goes off";
    EXPECT_TRUE(right->isSelect) << "but its flag stays set";

    right->RestSelect();
    EXPECT_FALSE(right->isSelect);
}

TEST_F(BasePlatformTest, MissingNeighbourIsLoggedAndNeverSelected) {
    Platform* center = MakePlatform("Center", {0, 2, 0}, 10);
    Platform* gone = MakePlatform("Gone", {10, 2, 0}, 10);
    Platform* left = MakePlatform("Left", {-10, 2, 0}, 10);
    center->_platforms = {gone, left};
    // The neighbour is removed and a frame run before the landing, so the table is built with a
    // dead reference in slot 0. The slot is kept, which leaves Left at index 1 and still
    // selectable at -90.
    scene.Destroy(&gone->GetNode());
    scene.RunFrames(1);

    center->Land(nullptr, {});
    EXPECT_TRUE(sink.HasPart("neighbour 0 is missing"));
    ASSERT_EQ(center->angles.size(), 2u);
    EXPECT_EQ(center->GetPlatformByAngle(90.0f), nullptr);
    EXPECT_EQ(center->GetPlatformByAngle(-90.0f), left);
}

TEST_F(BasePlatformTest, BossPlatformNeverCallsBack) {
    BossPlatfrom* boss = MakeBossPlatform({0, 2, 30});
    EXPECT_EQ(boss->GetCurPlatformType(), PlatformType::Boss);
    EXPECT_FLOAT_EQ(boss->Radis(), 10.0f);
    EXPECT_EQ(boss->targetPos, glm::vec3(0, 2, 30));

    int calls = 0;
    // Two seconds are run after the landing to show that the callback does not come late either.
    boss->Land(nullptr, [&calls] { ++calls; });
    RunSeconds(2.0);
    EXPECT_EQ(calls, 0);

    boss->PlaySelectEffect(true);
    EXPECT_TRUE(boss->highlightEffect->IsOn());
    boss->RestSelect();
    EXPECT_FALSE(boss->highlightEffect->IsOn());
}

}  // namespace
}  // namespace game::testing
