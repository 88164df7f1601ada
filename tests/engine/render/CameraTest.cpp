/*
 * Checks the camera's conversions between world, viewport and screen space, its matrices and rays,
 * and the choice of the main camera. The parameterized tests send the same points through several
 * screen shapes and both projections, comparing each path with its inverse or with an independent
 * calculation. The remaining tests pin down absolute values, which a round trip alone would miss
 * if both directions shared an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace th {
namespace {

constexpr float kTolerance = 1e-4f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraFixture : public ::testing::Test {
protected:
    // The screen size is static state shared by the whole process, so it goes back to the
    // reference size for whichever test runs next.
    ~CameraFixture() override { Screen::SetSize(Screen::kReferenceWidth, Screen::kReferenceHeight); }
    Camera* MakeCamera(glm::vec3 position, glm::vec3 lookAt) {
        Node* n = scene.CreateNode("Camera");
        n->GetTransform().SetPosition(position);
        // The position has to be set first, because the direction to the target is measured from
        // it.
        n->GetTransform().LookAt(lookAt);
        return n->AddComponent<Camera>();
    }
    Scene scene;
};

struct ViewCase {
    float fieldOfView;
    bool orthographic;
    glm::ivec2 screen;
    // Shows a failing case as, for example, "fov 60 at 750x1334".
    friend void PrintTo(const ViewCase& c, std::ostream* os) {
        *os << (c.orthographic ? "ortho " : "fov ") << c.fieldOfView << " at " << c.screen.x << "x"
            << c.screen.y;
    }
};

class CameraRoundTrip : public CameraFixture, public ::testing::WithParamInterface<ViewCase> {
protected:
    Camera* MakeView() {
        const ViewCase& c = GetParam();
        Screen::SetSize(c.screen.x, c.screen.y);
        // A following camera: above and behind, looking down at the crowd; scaled, which must not count.
        Camera* cam = MakeCamera({1.5f, 9.0f, -7.0f}, {0.0f, 0.0f, 4.0f});
        cam->GetTransform().SetLocalScale({2.0f, 0.5f, 3.0f});
        cam->fieldOfView = c.fieldOfView;
        cam->orthographic = c.orthographic;
        cam->orthographicSize = 6.0f;
        return cam;
    }
};

// They all lie in front of the camera from MakeView. A point behind it would break the check that
// rays reach it at a positive distance.
const std::vector<glm::vec3> kWorldPoints = {
    {0, 0, 4}, {3, 0, 10}, {-4, 1, 2}, {2.5f, -1, 25}, {0, 5, 0}, {-10, 0, 60},
};

TEST_P(CameraRoundTrip, WorldToViewportAndBack) {
    Camera* cam = MakeView();
    for (const glm::vec3& p : kWorldPoints) {
        const glm::vec3 v = cam->WorldToViewportPoint(p);
        ExpectNear(cam->ViewportToWorldPoint(v), p, kTolerance);
        const glm::vec3 s = cam->WorldToScreenPoint(p);
        ExpectNear(cam->ScreenToWorldPoint(s), p, kTolerance);
        // The z of both spaces is the same depth, so this conversion scales x and y and must pass
        // z through.
        ExpectNear(cam->ScreenToViewportPoint(s), v, 1e-6f);
    }
}

TEST_P(CameraRoundTrip, ViewportAtADepthToWorldAndBack) {
    Camera* cam = MakeView();
    // The last point lies outside the viewport, at 1.3 and -0.2: the conversions must extrapolate,
    // not clamp to 0..1.
    for (const glm::vec3& v : {glm::vec3(0.5f, 0.5f, 10), glm::vec3(0, 0, 3), glm::vec3(1, 1, 50),
                               glm::vec3(0.2f, 0.9f, 0.5f), glm::vec3(1.3f, -0.2f, 7)}) {
        const glm::vec3 w = cam->ViewportToWorldPoint(v);
        ExpectNear(cam->WorldToViewportPoint(w), v, kTolerance);
        // The depth is the distance along the camera's forward.
        EXPECT_NEAR(glm::dot(w - cam->GetTransform().Position(), cam->GetTransform().Forward()), v.z,
                    kTolerance);
    }
}

TEST_P(CameraRoundTrip, MatricesAgreeWithTheConversions) {
    Camera* cam = MakeView();
    // With column vectors the right-hand matrix applies first: world to view, then view to clip.
    const glm::mat4 viewProjection = cam->ProjectionMatrix() * cam->ViewMatrix();
    for (const glm::vec3& p : kWorldPoints) {
        const glm::vec4 clip = viewProjection * glm::vec4(p, 1.0f);
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        const glm::vec3 v = cam->WorldToViewportPoint(p);
        // Normalized device coordinates run from -1 to 1, so halving and adding 0.5 maps -1 to 0
        // and 1 to 1, the viewport's range.
        EXPECT_NEAR(ndc.x * 0.5f + 0.5f, v.x, kTolerance);
        EXPECT_NEAR(ndc.y * 0.5f + 0.5f, v.y, kTolerance);
    }
    // The near plane maps to -1 and the far plane to +1.
    const glm::vec3 forward = cam->GetTransform().Forward();
    for (const auto& [depth, expected] :
         {std::pair{cam->nearClipPlane, -1.0f}, std::pair{cam->farClipPlane, 1.0f}}) {
        const glm::vec4 clip =
            viewProjection * glm::vec4(cam->GetTransform().Position() + forward * depth, 1.0f);
        EXPECT_NEAR(clip.z / clip.w, expected, 1e-3f);
    }
}

TEST_P(CameraRoundTrip, RaysPassThroughTheWorldPointUnderTheirPixel) {
    Camera* cam = MakeView();
    for (const glm::vec3& p : kWorldPoints) {
        // Narrowing to vec2 throws the depth away; the ray has to find the point from its pixel
        // alone.
        const Ray ray = cam->ScreenPointToRay(glm::vec2(cam->WorldToScreenPoint(p)));
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // With a direction of unit length, this dot product is the distance along the ray to the
        // spot nearest `p`. If the ray missed, that spot would differ from `p`.
        const float along = glm::dot(p - ray.origin, ray.direction);
        EXPECT_GT(along, 0.0f);
        ExpectNear(ray.GetPoint(along), p, 1e-3f);
    }
}

// The aspects are about 0.56, 0.46 and, for the one landscape screen, 1.78, so a mix-up of width
// and height cannot cancel out.
INSTANTIATE_TEST_SUITE_P(Views, CameraRoundTrip,
                         ::testing::Values(ViewCase{60, false, {750, 1334}},
                                           ViewCase{60, false, {1080, 2340}},
                                           ViewCase{38, false, {750, 1334}},
                                           ViewCase{38, false, {1080, 2340}},
                                           ViewCase{60, false, {1334, 750}}, ViewCase{60, true, {750, 1334}},
                                           ViewCase{60, true, {1080, 2340}}));

TEST_F(CameraFixture, PointStraightAheadIsTheViewportCentreAtItsDistance) {
    Camera* cam = MakeCamera({2, 3, 4}, {2 + 3, 3 - 4, 4 + 12});  // direction (3, -4, 12): length 13
    for (float distance : {1.0f, 13.0f, 130.0f}) {
        // At distance 13 this is exactly the look-at target (5, -1, 16); the other two distances
        // lie on the same line, nearer and farther.
        const glm::vec3 p = cam->GetTransform().Position() + glm::vec3(3, -4, 12) / 13.0f * distance;
        ExpectNear(cam->WorldToViewportPoint(p), {0.5f, 0.5f, distance}, kTolerance);
    }
}

TEST_F(CameraFixture, FieldOfViewIsVerticalAndTheAspectComesFromTheScreen) {
    Screen::SetSize(1080, 2340);
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
    // Relies on a default vertical field of view of 60 degrees: half of it is 30, and 10 *
    // tan(30°) is about 5.77 units up at depth 10. Times the aspect of 0.46 that gives about 2.66
    // units sideways.
    const float halfHeight = 10.0f * std::tan(glm::radians(30.0f));
    const float aspect = 1080.0f / 2340.0f;
    ExpectNear(cam->WorldToViewportPoint({0, halfHeight, 10}), {0.5f, 1.0f, 10}, kTolerance);
    ExpectNear(cam->WorldToViewportPoint({halfHeight * aspect, 0, 10}), {1.0f, 0.5f, 10}, kTolerance);
    // Right and up on screen are the camera's +X and +Y.
    ExpectNear(cam->WorldToScreenPoint({-halfHeight * aspect, -halfHeight, 10}), {0, 0, 10}, 1e-2f);

    cam->orthographic = true;
    cam->orthographicSize = 4.0f;
    // The orthographic size is half the view's height: with 4, y = -4 falls on the bottom edge at
    // whatever depth.
    ExpectNear(cam->WorldToViewportPoint({4 * aspect, -4, 3}), {1.0f, 0.0f, 3}, kTolerance);
    // Orthographic rays run parallel to the camera's forward, even from a pixel off the centre.
    ExpectNear(cam->ScreenPointToRay({100, 200}).direction, {0, 0, 1}, 1e-6f);
}

TEST_F(CameraFixture, MainIsTheFirstActiveTaggedCameraOfTheActiveScene) {
    scene.MakeActive();
    EXPECT_EQ(Camera::Main(), nullptr);
    // Created first, so it would win if the tag were ignored.
    Camera* untagged = MakeCamera({0, 0, 0}, {0, 0, 1});
    Camera* inactive = MakeCamera({0, 0, 0}, {0, 0, 1});
    Camera* disabled = MakeCamera({0, 0, 0}, {0, 0, 1});
    Node* holder = scene.CreateNode("Holder");
    Camera* nested = scene.CreateNode("Nested", holder)->AddComponent<Camera>();
    Camera* last = MakeCamera({0, 0, 0}, {0, 0, 1});
    for (Camera* c : {inactive, disabled, nested, last}) {
        c->GetNode().SetTag("MainCamera");
    }
    inactive->GetNode().SetActive(false);
    disabled->SetEnabled(false);
    EXPECT_NE(Camera::Main(), untagged);
    EXPECT_EQ(Camera::Main(), nested);
    // Switching off the parent takes the nested camera out of the running although its own node
    // was left alone, and the choice falls to the next in order.
    holder->SetActive(false);
    EXPECT_EQ(Camera::Main(), last);
}

}  // namespace
}  // namespace th
