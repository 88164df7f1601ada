/*
 * Drives a carrier's aiming arrow with scripted presses and drags and checks the heading, the shot
 * power and the row of dots that shows it. Each step sets the input first and then runs one frame,
 * because results are read only after the scene has taken the input in. Drags are offsets from one
 * fixed press point, so cases replace each other instead of adding up.
 */
#include <gtest/gtest.h>

#include "engine/core/MathUtil.h"
#include "game/platforms/PlatformsFixture.h"

namespace game::testing {
namespace {

constexpr glm::vec2 kPress{500.0f, 800.0f};

class PointerTest : public PlatformsFixture {
protected:
    void SetUp() override {
        PlatformsFixture::SetUp();
        player = MakeCarrier(glm::vec3(0.0f, 2.0f, 0.0f));
        arrow = player->pointer.Get();
        pointer = arrow->GetComponent<Pointer>();
        shoot = arrow->GetComponent<ShootPoint>();
        // Aiming before any landing: the first landing would set it.
        player->isCanOperated = true;
        GameState::GameStart();
        scene.RunFrames(1);
    }

    // Gap between the first two dots, standing for the whole row. It indexes both without a check,
    // so the dot count must be asserted first.
    float Spacing() const {
        const auto& dots = shoot->Points();
        return glm::distance(dots[1]->GetTransform().Position(), dots[0]->GetTransform().Position());
    }

    Player* player = nullptr;
    th::Node* arrow = nullptr;
    Pointer* pointer = nullptr;
    ShootPoint* shoot = nullptr;
};

// The arrow faces opposite to the drag, with screen y mapped to world z. Dragging down by 100
// gives angle 0 and forward +z; dragging right gives -90 and -x. The diagonal (-50, -50) gives 45,
// so forward has equal x and z parts of 0.70711.
TEST_F(PointerTest, HeadingPointsAwayFromTheDrag) {
    struct Case {
        glm::vec2 drag;
        float angle;
        glm::vec3 forward;
    };
    const Case cases[] = {
        {{0, -100}, 0.0f, {0, 0, 1}},
        {{100, 0}, -90.0f, {-1, 0, 0}},
        {{-100, 0}, 90.0f, {1, 0, 0}},
        {{0, 100}, 180.0f, {0, 0, -1}},
        {{-50, -50}, 45.0f, {0.70711f, 0, 0.70711f}},
    };
    input.Press(kPress);
    scene.RunFrames(1);
    for (const Case& c : cases) {
        input.MoveTo(kPress + c.drag);
        scene.RunFrames(1);
        EXPECT_NEAR(pointer->angle, c.angle, 1e-4f) << c.drag.x << "," << c.drag.y;
        // Checked apart from the angle field, which could be right while the node itself had not
        // turned.
        const glm::vec3 f = arrow->GetTransform().Forward();
        EXPECT_NEAR(glm::distance(f, c.forward), 0.0f, 1e-4f) << c.drag.x << "," << c.drag.y;
    }
}

TEST_F(PointerTest, DotsSpreadWithTheDragAndKeepTheirSizes) {
    const auto& dots = shoot->Points();
    ASSERT_EQ(dots.size(), 8u);
    for (size_t i = 0; i < dots.size(); ++i) {
        EXPECT_EQ(dots[i]->Parent(), arrow->Parent()) << "beside the arrow, not under it";
        // Sizes fall evenly along the row: 2 * 0.9 = 1.8 for the first dot, 2 * 0.2 = 0.4 for the
        // eighth.
        EXPECT_NEAR(dots[i]->GetTransform().LocalScale().x, 2.0f * (0.9f - 0.1f * static_cast<float>(i)),
                    1e-5f);
        EXPECT_FALSE(dots[i]->ActiveSelf());
    }
    EXPECT_FALSE(arrow->ActiveSelf());

    // The first vector after switching on is sized along the old heading (+z); the next one turns it.
    input.Press(kPress);
    scene.RunFrames(1);
    input.MoveTo(kPress + glm::vec2(100.0f, 0.0f));
    scene.RunFrames(1);
    EXPECT_TRUE(dots[0]->ActiveSelf());
    EXPECT_NEAR(glm::distance(shoot->power, glm::vec3(0, 0, 4)), 0.0f, 1e-5f);

    struct Case {
        float pixels;
        float power;
        float spacing;
    };
    // The first case repeats the drag already held, so one more frame alone turns the power from
    // (0, 0, 4) to (-4, 0, 0). At 400 pixels the power is still 4, as at 100. The gap is 0.3 times
    // the power: 4 gives 1.2 and 1 gives 0.3.
    for (const Case c : {Case{100.0f, 4.0f, 1.2f}, Case{20.0f, 1.0f, 0.3f}, Case{400.0f, 4.0f, 1.2f}}) {
        input.MoveTo(kPress + glm::vec2(c.pixels, 0.0f));
        scene.RunFrames(1);
        EXPECT_NEAR(glm::distance(shoot->power, glm::vec3(-c.power, 0, 0)), 0.0f, 1e-5f) << c.pixels;
        EXPECT_NEAR(Spacing(), c.spacing, 1e-4f) << c.pixels;
        EXPECT_NEAR(glm::distance(dots[0]->GetTransform().Position(), arrow->GetTransform().Position()),
                    c.spacing, 1e-4f);
    }
    for (size_t i = 0; i < dots.size(); ++i) {
        EXPECT_NEAR(dots[i]->GetTransform().LocalScale().x, 2.0f * (0.9f - 0.1f * static_cast<float>(i)),
                    1e-5f);
    }

    Release();
    EXPECT_FALSE(dots[0]->ActiveSelf());
    EXPECT_FALSE(shoot->isStartUsing);
    // Switched off, a drag vector changes nothing.
    const glm::vec3 power = shoot->power;
    const float angle = pointer->angle;
    // Raising the event directly bypasses the input, so it is the switched-off state that must
    // keep power and angle as they were.
    pointer->mDir.Invoke(glm::vec3(0.0f, 100.0f, 0.0f));
    EXPECT_EQ(shoot->power, power);
    EXPECT_EQ(pointer->angle, angle);
}

}  // namespace
}  // namespace game::testing
