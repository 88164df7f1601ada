/*
 * Checks where UI rectangles land on screen, from anchors and canvas scale through rotated and
 * scaled parents to labels that follow a point in the 3D world. The tests build rectangles in a
 * UiTestScene, given in canvas units, and compare the results in screen pixels with y going up
 * from the bottom left. The layout is read directly through calls such as GetWorldCorners and
 * ContainsScreenPoint without running a frame, so these calls have to work from current values.
 * Tables of named cases feed the parameterised tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiTestScene.h"

namespace th {
namespace {

// In screen pixels. Neighbouring floats near 2340 are about 0.00024 apart, so this leaves room for
// a few rounding steps and no real layout error.
constexpr float kPixelTolerance = 1e-3f;

void ExpectNear(glm::vec2 actual, glm::vec2 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

struct AnchorCase {
    const char* name;
    glm::ivec2 screen;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    glm::vec2 expectedMin, expectedMax;  ///< screen pixels
    // GoogleTest finds this through the argument's type and shows the case name in its messages
    // instead of the struct's raw bytes.
    friend void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }
};

class AnchorLayout : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorLayout, GivesThePixelRect) {
    const AnchorCase& c = GetParam();
    UiTestScene ui(c.screen.x, c.screen.y);
    RectTransform* rt =
        ui.AddRect("r", nullptr, c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta);
    // Corner order is bottom left, top left, top right, bottom right. For the top-right button on
    // the tall screen, the upper corner is (750 - 20, 1625 - 20) = (730, 1605) in canvas units,
    // times 1.44 gives (1051.2, 2311.2). The button is 100 units or 144 pixels wide, so the lower
    // corner is (907.2, 2167.2).
    std::array<glm::vec2, 4> corners;
    rt->GetWorldCorners(corners);
    ExpectNear(corners[0], c.expectedMin, kPixelTolerance, "bottom left");
    ExpectNear(corners[1], {c.expectedMin.x, c.expectedMax.y}, kPixelTolerance, "top left");
    ExpectNear(corners[2], c.expectedMax, kPixelTolerance, "top right");
    ExpectNear(corners[3], {c.expectedMax.x, c.expectedMin.y}, kPixelTolerance, "bottom right");
}

// The reference canvas is 750 x 1334; at 1080 x 2340 the width is matched: scale 1.44, canvas 750 x 1625.
INSTANTIATE_TEST_SUITE_P(TwoScreens, AnchorLayout,
                         ::testing::Values(AnchorCase{"top-right button, reference screen",
                                                      {750, 1334},
                                                      {1, 1},
                                                      {1, 1},
                                                      {1, 1},
                                                      {-20, -20},
                                                      {100, 100},
                                                      {630, 1214},
                                                      {730, 1314}},
                                           AnchorCase{"top-right button, tall screen",
                                                      {1080, 2340},
                                                      {1, 1},
                                                      {1, 1},
                                                      {1, 1},
                                                      {-20, -20},
                                                      {100, 100},
                                                      {907.2f, 2167.2f},
                                                      {1051.2f, 2311.2f}},
                                           AnchorCase{"stretched panel fills, reference screen",
                                                      {750, 1334},
                                                      {0, 0},
                                                      {1, 1},
                                                      {0.5f, 0.5f},
                                                      {0, 0},
                                                      {0, 0},
                                                      {0, 0},
                                                      {750, 1334}},
                                           AnchorCase{"stretched panel fills, tall screen",
                                                      {1080, 2340},
                                                      {0, 0},
                                                      {1, 1},
                                                      {0.5f, 0.5f},
                                                      {0, 0},
                                                      {0, 0},
                                                      {0, 0},
                                                      {1080, 2340}},
                                           AnchorCase{"stretched panel with a 20-unit inset, tall screen",
                                                      {1080, 2340},
                                                      {0, 0},
                                                      {1, 1},
                                                      {0.5f, 0.5f},
                                                      {0, 0},
                                                      {-40, -40},
                                                      {28.8f, 28.8f},
                                                      {1051.2f, 2311.2f}},
                                           AnchorCase{"bottom-centre bar, reference screen",
                                                      {750, 1334},
                                                      {0.5f, 0},
                                                      {0.5f, 0},
                                                      {0.5f, 0},
                                                      {0, 100},
                                                      {300, 120},
                                                      {225, 100},
                                                      {525, 220}},
                                           AnchorCase{"bottom-centre bar, tall screen",
                                                      {1080, 2340},
                                                      {0.5f, 0},
                                                      {0.5f, 0},
                                                      {0.5f, 0},
                                                      {0, 100},
                                                      {300, 120},
                                                      {324, 144},
                                                      {756, 316.8f}},
                                           AnchorCase{"top strip stretched across, tall screen",
                                                      {1080, 2340},
                                                      {0, 1},
                                                      {1, 1},
                                                      {0.5f, 1},
                                                      {0, -10},
                                                      {0, 80},
                                                      {0, 2210.4f},
                                                      {1080, 2325.6f}}));

TEST(CanvasScale, BlendsWidthAndHeightMatchLogarithmically) {
    UiTestScene ui(1080, 2340);
    // The canvas starts out matching width: 1080 / 750 = 1.44, and the height follows as 2340 /
    // 1.44 = 1625.
    EXPECT_NEAR(ui.canvas->ScaleFactor(), 1.44f, 1e-5f);
    ExpectNear(ui.canvas->Size(), {750, 1625}, 1e-3f, "width matched");
    // The field is written directly and the scale read right after, so ScaleFactor must reflect
    // the new value without a frame in between.
    ui.canvas->matchWidthOrHeight = 1.0f;
    EXPECT_NEAR(ui.canvas->ScaleFactor(), 2340.0f / 1334.0f, 1e-5f);
    // Blending logarithms halfway gives the geometric mean of 1.44 and 1.754, about 1.589. A plain
    // average would give 1.597, well outside the tolerance.
    ui.canvas->matchWidthOrHeight = 0.5f;
    EXPECT_NEAR(ui.canvas->ScaleFactor(), std::sqrt(1.44f * 2340.0f / 1334.0f), 1e-5f);
}

// A top-right HUD element on the reference layout: where its top-right corner lands on screen shows
// both the scale and the side bars.
TEST(CanvasScale, FitReferenceExtendsTallScreensAndPutsBarsBesideWideOnes) {
    // The scale is the smaller of width / 750 and height / 1334. For 450 x 900 that is 0.6 against
    // 0.675, so the width decides and the canvas grows to 900 / 0.6 = 1500 units high. For 800 x
    // 600 the height decides with 0.45; the canvas then stays 750 units wide and is centred, which
    // puts its right edge at about pixel 569 instead of 800.
    const struct {
        const char* name;
        glm::vec2 screen;
        float scale;
        glm::vec2 size;
        glm::vec2 topRight;  ///< screen pixel of the corner of a (1, 1)-anchored element
    } cases[] = {
        {"reference", {750, 1334}, 1.0f, {750, 1334}, {750, 1334}},
        {"tall phone", {1080, 2340}, 1.44f, {750, 1625}, {1080, 2340}},
        {"wide window", {800, 600}, 600.0f / 1334.0f, {750, 1334}, {400 + 375 * 600.0f / 1334.0f, 600}},
        {"narrow portrait window", {450, 900}, 0.6f, {750, 1500}, {450, 900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiTestScene ui(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
        ui.canvas->scaleMode = CanvasScaleMode::FitReference;
        EXPECT_NEAR(ui.canvas->ScaleFactor(), c.scale, 1e-4f);
        ExpectNear(ui.canvas->Size(), c.size, 1e-2f, "size");
        // With anchors and pivot at (1, 1) and no offset, the element's top-right corner is the
        // canvas's own, whatever the element's size.
        RectTransform* hud = ui.AddRect("Hud", nullptr, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 50});
        std::array<glm::vec2, 4> corners;
        hud->GetWorldCorners(corners);
        ExpectNear(corners[2], c.topRight, 1e-2f, "top right");
    }
}

TEST(RectTransformLayout, ChildIsPlacedInItsParentsRect) {
    UiTestScene ui(1080, 2340);
    RectTransform* button = ui.AddRect("button", nullptr, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 100});
    // Anchors from (0, 0) to (1, 0.5) take the full width and lower half of the button, 100 x 50
    // units. A negative sizeDelta shrinks that span, by 10 on both axes, to 90 x 40.
    RectTransform* icon =
        ui.AddRect("icon", &button->GetNode(), {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-10, -10});
    // GetRect is in canvas units, so the 1.44 screen scale doesn't show here, while the corners
    // below include it.
    EXPECT_EQ(icon->GetRect().Size(), glm::vec2(90, 40));
    std::array<glm::vec2, 4> corners;
    icon->GetWorldCorners(corners);
    // The button spans x 630..730 and y 1505..1605 in canvas units; the icon its lower half, inset by 5.
    ExpectNear(corners[0], glm::vec2(635, 1510) * 1.44f, kPixelTolerance, "bottom left");
    ExpectNear(corners[2], glm::vec2(725, 1550) * 1.44f, kPixelTolerance, "top right");
}

TEST(RectTransformLayout, FollowsAScreenResize) {
    UiTestScene ui;
    RectTransform* rt = ui.AddRect("r", nullptr, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 100});
    std::array<glm::vec2, 4> corners;
    rt->GetWorldCorners(corners);
    ExpectNear(corners[2], {730, 1314}, kPixelTolerance, "reference screen");
    // No frame runs after the resize, so the next corner query itself has to notice the new screen
    // size.
    Screen::SetSize(1080, 2340);
    rt->GetWorldCorners(corners);
    ExpectNear(corners[2], {1051.2f, 2311.2f}, kPixelTolerance, "after the resize");
}

TEST(RectTransformLayout, TransformMovesByOtherCodeCarryIntoTheAnchoredPosition) {
    UiTestScene ui;
    RectTransform* rt = ui.AddRect("r", nullptr, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 50});
    rt->UpdateLayout();
    // The local position is measured from the parent's centre, while the anchor is its bottom-left
    // corner at (-375, -667). That makes (10, 20) from the corner (-365, -647) from the centre.
    EXPECT_EQ(glm::vec2(rt->GetTransform().LocalPosition()), glm::vec2(10 - 375, 20 - 667));
    // Moves the node behind the layout's back. The UpdateLayout above must come first, as it sets
    // the local position that this offset is added to.
    rt->GetTransform().SetLocalPosition(rt->GetTransform().LocalPosition() + glm::vec3(5, -3, 0));
    rt->UpdateLayout();
    // The layout keeps the outside move and carries it back: (10, 20) + (5, -3) = (15, 17).
    EXPECT_EQ(rt->anchoredPosition, glm::vec2(15, 17));
    // This time the field changes and the transform doesn't, so the field decides. Anchor and
    // pivot are both the bottom left, so the rectangle's corner lands on pixel (0, 0).
    rt->anchoredPosition = {0, 0};
    std::array<glm::vec2, 4> corners;
    rt->GetWorldCorners(corners);
    ExpectNear(corners[0], {0, 0}, kPixelTolerance, "anchoredPosition set again wins");
}

// One probe of a transformed image. The parent's rotation and scale apply on top of the image's
// own, so the order of the two matters when they are mixed, as in a turned parent with a child
// stretched on x.
struct ContainsCase {
    const char* name;
    glm::vec3 parentEuler;  ///< degrees
    glm::vec3 parentScale;
    glm::vec3 euler;   ///< the image's own rotation, degrees
    glm::vec3 scale;   ///< the image's own scale
    glm::vec2 offset;  ///< probe, screen pixels from the screen centre
    bool inside;
    friend void PrintTo(const ContainsCase& c, std::ostream* os) { *os << c.name; }
};

class TransformedContains : public ::testing::TestWithParam<ContainsCase> {};

// A 200 x 100 image at the centre of a centred 10 x 10 parent (reference screen: 1 unit = 1 pixel).
TEST_P(TransformedContains, HitsTheRectangleAsDrawn) {
    const ContainsCase& c = GetParam();
    UiTestScene ui;
    RectTransform* parent =
        ui.AddRect("parent", nullptr, glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.5f), {0, 0}, {10, 10});
    parent->GetTransform().SetLocalEulerAngles(c.parentEuler);
    parent->GetTransform().SetLocalScale(c.parentScale);
    // The image is far larger than its 10 x 10 parent, so these probes also show that the parent's
    // rectangle doesn't limit the hit area.
    Image* image = ui.AddImage("image", &parent->GetNode(), {0, 0}, {200, 100});
    image->GetTransform().SetLocalEulerAngles(c.euler);
    image->GetTransform().SetLocalScale(c.scale);
    const glm::vec2 centre(375, 667);
    // At 45 degrees the probe (70, 70) lies about 99 units along the long axis, within the half
    // width of 100. The probe (95, 0) becomes about (67, -67) in the image's own axes, beyond the
    // half height of 50. Seen edge-on or scaled to zero, the image covers no area, so even its
    // centre is a miss.
    EXPECT_EQ(image->GetRectTransform()->ContainsScreenPoint(centre + c.offset), c.inside);
}

// Neutral rotation and scale, so that a case row shows just what it changes.
const glm::vec3 kNone{0.0f};
const glm::vec3 kOne{1.0f};

INSTANTIATE_TEST_SUITE_P(
    Cases, TransformedContains,
    ::testing::Values(
        ContainsCase{"plain: inside along x", kNone, kOne, kNone, kOne, {90, 0}, true},
        ContainsCase{"plain: outside along y", kNone, kOne, kNone, kOne, {0, 60}, false},
        ContainsCase{"turned 90: long side now vertical", kNone, kOne, {0, 0, 90}, kOne, {0, 90}, true},
        ContainsCase{"turned 90: old long side is out", kNone, kOne, {0, 0, 90}, kOne, {90, 0}, false},
        ContainsCase{
            "turned 45: the diagonal reaches further", kNone, kOne, {0, 0, 45}, kOne, {70, 70}, true},
        ContainsCase{
            "turned 45: the unturned corner is cut off", kNone, kOne, {0, 0, 45}, kOne, {95, 0}, false},
        ContainsCase{"scaled 2 on x", kNone, kOne, kNone, {2, 1, 1}, {190, 0}, true},
        ContainsCase{"scaled 0.5", kNone, kOne, kNone, {0.5f, 0.5f, 1}, {60, 0}, false},
        ContainsCase{
            "parent turned 90, child scaled on x", {0, 0, 90}, kOne, kNone, {2, 1, 1}, {0, 190}, true},
        ContainsCase{"parent scaled 3 on y", kNone, {1, 3, 1}, kNone, kOne, {0, 140}, true},
        ContainsCase{"mirrored by a negative scale", kNone, kOne, kNone, {-1, 1, 1}, {90, 0}, true},
        ContainsCase{"seen edge-on", kNone, kOne, {0, 90, 0}, kOne, {0, 0}, false},
        ContainsCase{"scaled to nothing", kNone, {0, 0, 1}, kNone, kOne, {0, 0}, false}));

TEST(RectTransformLayout, RotatedParentCarriesItsChildrensPlacement) {
    UiTestScene ui;
    RectTransform* parent =
        ui.AddRect("parent", nullptr, glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.5f), {0, 0}, {10, 10});
    // A positive turn about z is counterclockwise on screen, so the child's offset (100, 0)
    // becomes (0, 100) and its centre lands on pixel (375, 767).
    parent->GetTransform().SetLocalEulerAngles({0, 0, 90});
    Image* image = ui.AddImage("image", &parent->GetNode(), {100, 0}, {20, 20});
    RectTransform* rt = image->GetRectTransform();
    EXPECT_TRUE(rt->ContainsScreenPoint({375, 767}));
    // Where the image would be if the parent's turn were ignored.
    EXPECT_FALSE(rt->ContainsScreenPoint({475, 667}));
    glm::vec2 local;
    // The probe is 5 pixels right of the image's centre. Undoing the quarter turn maps (5, 0) to
    // (0, -5), so the result is in the image's own axes, measured from its pivot.
    ASSERT_TRUE(rt->ScreenPointToLocalPoint({380, 767}, local));
    ExpectNear(local, {0, -5}, 1e-3f, "local point under a turned parent");
}

// A screen size and a world point for a label to follow. The tall screens bring in a canvas scale
// other than 1, which would show up a mix of pixels and canvas units.
struct FollowCase {
    const char* name;
    glm::ivec2 screen;
    glm::vec3 world;
    friend void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }
};

class LabelOverWorldPoint : public ::testing::TestWithParam<FollowCase> {};

TEST_P(LabelOverWorldPoint, PutsThePivotOverTheProjectedPoint) {
    const FollowCase& c = GetParam();
    UiTestScene ui(c.screen.x, c.screen.y);
    Node* camNode = ui.scene.CreateNode("Camera");
    // Above and behind the origin, looking down and forward, so the points of the cases lie in
    // front of the camera.
    camNode->GetTransform().SetPosition({0, 12, -9});
    camNode->GetTransform().LookAt({0, 0, 4});
    auto* camera = camNode->AddComponent<Camera>();
    // Labels live in a panel inset from the screen and are anchored to its top right corner.
    RectTransform* panel = ui.AddRect("panel", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {13, -7}, {-60, -100});
    // The uneven pivot, the top-right anchor and the panel's offset and inset each shift the
    // result. Leaving one of them out of the conversion would put the label in the wrong place.
    RectTransform* label =
        ui.AddRect("label", &panel->GetNode(), {1, 1}, {1, 1}, {0.2f, 0.8f}, {0, 0}, {120, 40});
    // The result goes straight into the label's anchoredPosition, so the check below goes the full
    // way: world point to layout value, and through the layout back to the screen.
    ASSERT_TRUE(
        RectTransformUtility::WorldToAnchoredPosition(*camera, *label, c.world, label->anchoredPosition));

    const glm::vec2 expected(camera->WorldToScreenPoint(c.world));
    // The pivot is the origin of the label's local space, so transforming (0, 0, 0, 1) gives the
    // pivot's pixel.
    const glm::vec2 pivotScreen(label->LocalToScreenMatrix() * glm::vec4(0, 0, 0, 1));
    ExpectNear(pivotScreen, expected, 1e-2f, c.name);

    glm::vec2 canvasPosition;
    // The same point without a label. The result is in canvas units from the bottom left, so
    // multiplying by the scale factor must give the camera's pixel again.
    ASSERT_TRUE(RectTransformUtility::WorldToCanvasPosition(*camera, *ui.canvas, c.world, canvasPosition));
    ExpectNear(canvasPosition * ui.canvas->ScaleFactor(), expected, 1e-2f, "canvas position");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelOverWorldPoint,
    ::testing::Values(FollowCase{"reference screen, platform ahead", {750, 1334}, {2, 0.5f, 6}},
                      FollowCase{"tall screen, platform to the left", {1080, 2340}, {-3, 0, 10}},
                      FollowCase{"tall screen, far platform", {1080, 2340}, {1, 0, 30}}));

TEST(LabelFollow, RefusesAPointBehindTheCamera) {
    UiTestScene ui;
    // Left at the origin without rotation, the camera looks along positive z, which puts (0, 0,
    // -5) behind it.
    auto* camera = ui.scene.CreateNode("Camera")->AddComponent<Camera>();
    RectTransform* label = ui.AddRect("label", nullptr, {0, 0}, {0, 0}, glm::vec2(0.5f), {7, 7}, {10, 10});
    // A marker value that differs from the label's own (7, 7). It must survive the refused call,
    // so callers can keep their last good position.
    glm::vec2 anchored{-1.0f};
    EXPECT_FALSE(RectTransformUtility::WorldToAnchoredPosition(*camera, *label, {0, 0, -5}, anchored));
    EXPECT_EQ(anchored, glm::vec2(-1.0f));
}

}  // namespace
}  // namespace th
