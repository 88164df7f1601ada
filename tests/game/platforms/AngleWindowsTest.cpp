/*
 * Checks the choice of a heading that selects a wanted neighbour from a table of angle windows in
 * degrees. Where windows overlap, the later one in the table wins, so a heading has to lie in the
 * part of a window that no later window covers. The tests ask HeadingFor for a heading and feed it
 * back to Selected, which must return the same index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "game/platforms/AngleWindows.h"

namespace game {
namespace {

TEST(AngleWindowsTest, TheHeadingForANeighbourSelectsItWhereLaterWindowsOverlapOrCoverIt) {
    // A pair of NaNs is the table's entry for a neighbour without a usable window. It can neither
    // be aimed at nor cover another window.
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::vector<glm::vec2> windows;
        std::vector<bool> present;
        size_t index;
        std::optional<float> heading;
    };
    // The expected heading is the middle of the widest uncovered stretch. For 0..30 with 5..12 cut
    // out, the stretches are 0..5 and 12..30, and the middle of the wider one is 21. An empty
    // present list counts every neighbour as there, and an index past the table gives no heading.
    const std::vector<Case> cases = {
        {"alone: the middle of its window", {{10, 30}}, {}, 0, 20.0f},
        {"a later window over its upper half", {{-60, -40}, {-50, -30}}, {}, 0, -55.0f},
        {"the later one keeps its whole window", {{-60, -40}, {-50, -30}}, {}, 1, -40.0f},
        {"an earlier window does not matter", {{0, 20}, {10, 30}}, {}, 1, 20.0f},
        {"cut in two: the wider stretch", {{0, 30}, {5, 12}}, {}, 0, 21.0f},
        {"covered whole", {{10, 20}, {0, 30}}, {}, 0, std::nullopt},
        {"covered by two later windows together", {{10, 20}, {0, 15}, {15, 30}}, {}, 0, std::nullopt},
        {"a gone neighbour covers nothing", {{10, 20}, {0, 30}}, {true, false}, 0, 15.0f},
        {"a gone neighbour is never aimed at", {{10, 20}}, {false}, 0, std::nullopt},
        {"no window (closer than its radius)", {{nan, nan}, {0, 10}}, {}, 0, std::nullopt},
        {"a window without numbers covers nothing", {{0, 10}, {nan, nan}}, {}, 0, 5.0f},
        {"past the table", {{0, 10}}, {}, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<float> heading = AngleWindows::HeadingFor(c.windows, c.index, c.present);
        // This has to be an ASSERT, because the heading is dereferenced below on the strength of
        // it.
        ASSERT_EQ(heading.has_value(), c.heading.has_value());
        if (heading) {
            EXPECT_FLOAT_EQ(*heading, *c.heading);
            EXPECT_EQ(AngleWindows::Selected(c.windows, *heading, c.present), c.index);
        }
    }
}

TEST(AngleWindowsTest, ACornerAimsAtTheFarCornerOfARowPastTheNearerOnesWindow) {
    // From the right end of a row at z 8, aiming back along the next row (x -5.25 .. 5.25, z 16), with
    // targets of radius 2.5: the far corner's window overlaps its neighbour's, whose centre heading it
    // holds; the far corner is still reachable left of the overlap.
    const glm::vec3 from(5.25f, 2.0f, 8.0f);
    std::vector<glm::vec2> windows;
    for (float x : {-5.25f, -1.75f, 1.75f, 5.25f}) {
        windows.push_back(AngleWindows::Toward(from, glm::vec3(x, 2.0f, 16.0f), 2.5f));
    }
    // The far corner's window is about -63.6..-41.8 and its neighbour's about -54.8..-27.6. The
    // plain centre, about -52.7, lies in both, so the later window 1 takes it. HeadingFor has to
    // aim between -63.6 and -54.8 instead, at about -59.2.
    const float centre = (windows[0].x + windows[0].y) * 0.5f;
    EXPECT_EQ(AngleWindows::Selected(windows, centre), 1u);
    for (size_t i = 0; i < windows.size(); ++i) {
        const std::optional<float> heading = AngleWindows::HeadingFor(windows, i);
        ASSERT_TRUE(heading) << i;
        EXPECT_EQ(AngleWindows::Selected(windows, *heading), i);
    }
    EXPECT_LT(*AngleWindows::HeadingFor(windows, 0), windows[1].x);
}

}  // namespace
}  // namespace game
