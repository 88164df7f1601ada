/*
 * Plays presses, drags and releases against a carrier on small groups of platforms and checks what
 * the player, its arrow and the platforms do. The tests share one rhythm: build the platforms and
 * carrier, start the game, let frames run until the carrier has touched its platform, then move
 * the finger and run more frames. The aim is opposite to the drag, so a drag to the left aims at
 * +90 and a drag downward at 0. Timing matters throughout, as a jump takes 1 s.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/MathUtil.h"
#include "engine/render/MeshRenderer.h"
#include "game/platforms/PlatformsFixture.h"

namespace game::testing {
namespace {

constexpr glm::vec2 kPress{500.0f, 800.0f};
// Start of the line logged on landing. The tests append the landing position with two decimals and
// count exact matches.
const std::string kLandLine = "-------------------执行攻打Boss----------------->";

/// A current platform with neighbours at +90 (right), -90 (left) and 0 (front) degrees, 10 away, and
/// the carrier standing on it after its first touch.
class PlayerTest : public PlatformsFixture {
protected:
    // Plain pointers to components in the scene. They own nothing and must not be used after their
    // node is destroyed.
    struct Stage {
        Platform* center = nullptr;
        Platform* right = nullptr;
        Platform* left = nullptr;
        Platform* front = nullptr;
        Player* player = nullptr;
    };

    // Builds the platforms around `origin` and returns once the carrier may be operated. The
    // checks are EXPECT because ASSERT returns without a value and so cannot stand in a function
    // that returns a Stage.
    Stage MakeStage(const glm::vec3& origin, int soldiers = 0) {
        Stage s;
        s.center = MakePlatform("Center", origin, 10);
        s.right = MakePlatform("Right", origin + glm::vec3(10, 0, 0), 10);
        s.left = MakePlatform("Left", origin + glm::vec3(-10, 0, 0), 10);
        s.front = MakePlatform("Front", origin + glm::vec3(0, 0, 10), 10);
        s.center->_platforms = {s.right, s.left, s.front};
        s.player = MakeCarrier(origin, soldiers, true);
        GameState::GameStart();
        RunSeconds(0.3);
        EXPECT_EQ(s.player->GetCurPlatform(), s.center) << "the first touch makes the platform current";
        EXPECT_TRUE(s.player->isCanOperated);
        return s;
    }

    static th::Node& Arrow(Player& p) { return *p.pointer.Get(); }
    static Pointer& Aim(Player& p) { return *p.pointer->GetComponent<Pointer>(); }
    // A running total for the whole test, so a caller compares it with a count taken earlier.
    int Haptics() const { return sink.Count("[VibratorManager]:Trigger1"); }
};

TEST_F(PlayerTest, DragOfExactlyTenPixelsDoesNotAim) {
    struct Case {
        float pixels;
        bool aims;
    };
    int n = 0;
    for (const Case c : {Case{10.0f, false}, Case{10.5f, true}}) {
        // The stages stand at x = 0 and x = 100. With neighbours 10 away, the first reaches to 10
        // and the second begins at 90, so they stay apart.
        Stage s = MakeStage(glm::vec3(100.0f * static_cast<float>(n++), 2.0f, 0.0f));
        const int haptics = Haptics();
        // A drag to the left aims to the right (+90), where `right` lies.
        PressAndDrag(kPress, kPress - glm::vec2(c.pixels, 0.0f));
        EXPECT_EQ(Arrow(*s.player).ActiveSelf(), c.aims) << c.pixels;
        EXPECT_EQ(s.player->isShow, c.aims) << c.pixels;
        EXPECT_EQ(s.right->isSelect, c.aims) << c.pixels;
        EXPECT_TRUE(s.player->GetInputDown());
        Release();
        EXPECT_FALSE(Arrow(*s.player).ActiveSelf());
        EXPECT_EQ(s.player->isCanOperated, !c.aims) << c.pixels << ": only an aimed release jumps";
        EXPECT_EQ(Haptics() - haptics, 2) << "press and release";
        // Both sides are truth values: `left` must have the sunken target height exactly when the
        // drag aimed.
        EXPECT_EQ(s.left->targetPos.y == kWaterY - 2.0f, c.aims) << "a jump sinks the neighbours not taken";
        // The next case's carrier is the only one that reads the finger.
        scene.Destroy(&s.player->GetNode());
    }
}

TEST_F(PlayerTest, AnArrowAtNothingTurnsGreyAndItsReleaseJumpsNowhere) {
    Stage s = MakeStage(glm::vec3(0.0f, 2.0f, 0.0f), 5);
    const th::MeshRenderer& arrow = *Arrow(*s.player).GetComponent<th::MeshRenderer>();
    // A copy of the colour taken before any drag, while `arrow` is a reference and shows the later
    // changes.
    const th::Color own = arrow.material.color;
    // Dragged up, the arrow points back (+180), where no neighbour lies.
    PressAndDrag(kPress, kPress + glm::vec2(0.0f, 60.0f));
    EXPECT_EQ(arrow.material.color, Pointer::kNoTargetColor);
    // Turned onto the right-hand neighbour it shows its own colour again, and back at nothing grey.
    input.MoveTo(kPress - glm::vec2(60.0f, 0.0f));
    scene.RunFrames(1);
    EXPECT_EQ(arrow.material.color, own);
    EXPECT_TRUE(s.right->isSelect);
    input.MoveTo(kPress + glm::vec2(0.0f, 60.0f));
    scene.RunFrames(1);
    EXPECT_EQ(arrow.material.color, Pointer::kNoTargetColor);
    Release();
    // Longer than the 1 s jump, so a jump started by mistake would have landed and changed the
    // current platform.
    RunSeconds(1.5);
    EXPECT_EQ(s.player->GetCurPlatform(), s.center) << "a release aimed at nothing does not jump";
    EXPECT_TRUE(s.player->isCanOperated) << "and the player may aim again";
    for (Platform* p : {s.right, s.left, s.front}) {
        EXPECT_NE(p->targetPos.y, kWaterY - 2.0f) << p->GetNode().Name() << " does not sink";
    }
}

TEST_F(PlayerTest, JumpLandsOnTargetAndSinksTheOthers) {
    Stage s = MakeStage(glm::vec3(0.0f, 2.0f, 0.0f), 5);
    // Gives the platform a count of 5 first, so that the 0 checked after the jump is a real
    // change.
    s.center->UpdateDepth(5);
    PressAndDrag(kPress, kPress + glm::vec2(40.0f, 0.0f));
    // The finger is still down from the drag to the right. The angle must follow its present
    // offset from the press point, and straight down gives 0.
    input.MoveTo(kPress + glm::vec2(0.0f, -60.0f));
    scene.RunFrames(1);
    EXPECT_NEAR(Aim(*s.player).angle, 0.0f, 1e-4f);
    EXPECT_TRUE(s.front->isSelect);
    // The ten pixels matter only for showing the arrow at first. Here the offset is back to 0, yet
    // the release below still jumps to `front`.
    input.MoveTo(kPress);
    scene.RunFrames(1);
    EXPECT_TRUE(Arrow(*s.player).ActiveSelf()) << "back at the press point the arrow stays";
    // Taken before the release, as the carrier must come down on exactly this point.
    const glm::vec3 end = s.front->targetPos;
    Release();

    EXPECT_FALSE(s.player->isCanOperated);
    EXPECT_EQ(s.center->curCount, 0) << "the platform left rises empty";
    EXPECT_NEAR(s.center->targetPos.y, 2.0f + 0.2f * 0.2f, 1e-4f);
    for (Platform* sunk : {s.right, s.left}) {
        EXPECT_TRUE(sunk->_isFloat);
        EXPECT_FLOAT_EQ(sunk->targetPos.y, kWaterY - 2.0f);
    }
    EXPECT_FALSE(s.front->_isLand);

    // A press while in the air is never seen, even held past the landing.
    input.Press(kPress);
    RunSeconds(0.5);
    EXPECT_FALSE(s.front->_isLand);
    RunSeconds(0.5);
    EXPECT_TRUE(s.front->_isLand);
    EXPECT_EQ(s.player->GetCurPlatform(), s.front);
    EXPECT_EQ(s.player->GetTransform().Position(), end);
    EXPECT_TRUE(s.player->isCanOperated) << "an empty platform for 10 releases a crowd of 5";
    EXPECT_EQ(sink.Count(kLandLine + "(0.00, 2.04, 10.00)"), 1);
    // The finger has been down since the flight. Even a move of 100 pixels shows no arrow, because
    // that press was not taken up.
    input.MoveTo(kPress + glm::vec2(100.0f, 0.0f));
    scene.RunFrames(2);
    EXPECT_FALSE(Arrow(*s.player).ActiveSelf());
    Release();
    EXPECT_TRUE(s.player->isCanOperated);
}

TEST_F(PlayerTest, ArcHeightIsTheDropOrAtLeastOnePointTwo) {
    struct Case {
        float targetY;
        float power;
    };
    int n = 0;
    // The first case is nearly level, 0.06 apart, so the least height of 1.2 applies. The second
    // drops from 5.04 to 2.04, so the arc is 3.0 high.
    for (const Case c : {Case{5.0f, 1.2f}, Case{2.0f, 3.0f}}) {
        const glm::vec3 origin(100.0f * static_cast<float>(n++), 5.0f, 0.0f);
        Platform* from = MakePlatform("From", origin, 10);
        Platform* to = MakePlatform("To", glm::vec3(origin.x + 10.0f, c.targetY, 0.0f), 10);
        from->_platforms = {to};
        // Both rise 0.2c once counted: `from` to 5.1, `to` to 5.1 or 2.04; the carrier stands at 5.04.
        Player* player = MakeCarrier(origin + glm::vec3(0, 0.04f, 0), 0, true);
        GameState::GameStart();
        // Gives both platforms time to finish rising, since the height difference is measured from
        // where they stand.
        RunSeconds(3.0);
        ASSERT_EQ(player->GetCurPlatform(), from);
        const float startY = player->GetTransform().Position().y;
        const glm::vec3 end = to->targetPos;
        ASSERT_NEAR(std::fabs(to->GetTransform().Position().y - startY), c.targetY == 5.0f ? 0.06f : 3.0f,
                    1e-4f);

        PressAndDrag(kPress, kPress + glm::vec2(-100.0f, 0.0f));
        input.Release();
        scene.RunFrames(30);  // the release frame and 29 more: half of the 1 s jump
        // Halfway, the arc's full height is added to the mean of both ends: (5.04 + 5.1) / 2 + 1.2
        // = 6.27 in the first case and (5.04 + 2.04) / 2 + 3.0 = 6.54 in the second.
        const float mid = (startY + end.y) / 2.0f + c.power;
        EXPECT_NEAR(player->GetTransform().Position().y, mid, 1e-3f) << c.targetY;
        scene.RunFrames(30);
        EXPECT_EQ(player->GetTransform().Position(), end);
        scene.Destroy(&player->GetNode());
    }
}

TEST_F(PlayerTest, SinkingOneUnitBelowTheWaterLosesOnce) {
    // Starts just above the limit. At -0.99 the game goes on, and at exactly -1.0 it is lost.
    Player* player = MakeCarrier(glm::vec3(0.0f, -0.99f, 0.0f));
    GameState::GameStart();
    scene.RunFrames(2);
    EXPECT_TRUE(GameState::IsStateStart());
    player->GetTransform().SetPosition(glm::vec3(0.0f, -1.0f, 0.0f));
    scene.RunFrames(1);
    EXPECT_TRUE(GameState::IsStateOver());
    // The carrier is still at the losing height when the game starts again, so the player itself
    // must remember that it has already lost.
    GameState::GameStart();
    scene.RunFrames(1);
    EXPECT_TRUE(GameState::IsStateStart()) << "the level is lost only once";
}

TEST_F(PlayerTest, LandingOnTheBossAttacksAndNeverHandsBack) {
    Platform* center = MakePlatform("Center", {0, 2, 0}, 10);
    BossPlatfrom* boss = MakeBossPlatform({0, 2, 30});
    center->_platforms = {boss};
    Player* player = MakeCarrier({0, 2, 0}, 3, true);
    GameState::GameStart();
    RunSeconds(0.3);
    // The boss lies straight ahead, 30 away, so the drag goes downward. The jump still takes 1 s
    // over this longer distance.
    PressAndDrag(kPress, kPress + glm::vec2(0.0f, -100.0f));
    EXPECT_TRUE(boss->highlightEffect->IsOn());
    Release();
    RunSeconds(1.0);
    ASSERT_EQ(player->GetCurPlatform(), boss);
    EXPECT_FALSE(boss->highlightEffect->IsOn());
    for (const th::Ref<People>& soldier : player->GetComponent<PeopleTroops>()->peoples) {
        EXPECT_EQ(soldier->attackTarget.Get(), boss->boss.Get());
    }
    EXPECT_EQ(sink.Count(kLandLine + "(0.00, 2.00, 30.00)"), 1);
    // Control came back right after landing on an empty platform; here it must still be withheld 2
    // s later.
    RunSeconds(2.0);
    EXPECT_FALSE(player->isCanOperated);
}

TEST_F(PlayerTest, ClearedMidJumpOrMidFightTouchesNothing) {
    struct Case {
        bool fight;
        double clearAfter;
    };
    int n = 0;
    // 0.5 s is halfway through the 1 s jump, and 1.3 s is about 0.3 s after the landing.
    for (const Case c : {Case{false, 0.5}, Case{true, 1.3}}) {
        const glm::vec3 origin(100.0f * static_cast<float>(n++), 5.0f, 0.0f);
        Platform* from = MakePlatform("From", origin, 20);
        Platform* to = MakePlatform("To", origin + glm::vec3(10, 0, 0), 10, 5.0f, c.fight ? 4 : 0);
        from->_platforms = {to};
        Player* player = MakeCarrier(origin, 6, true);
        GameState::GameStart();
        RunSeconds(0.3);
        PressAndDrag(kPress, kPress + glm::vec2(-100.0f, 0.0f));
        Release();
        // Mid-jump, or after landing while the clash is still running: the level goes away.
        RunSeconds(c.clearAfter);
        // Confirms the moment: not yet landed in the first case, landed in the second.
        EXPECT_EQ(to->_isLand, c.fight);
        for (th::Node* node : {&player->GetNode(), &from->GetNode(), &to->GetNode()}) {
            scene.Destroy(node);
        }
        // Runs well past the time the jump would have ended, so that anything still waiting on the
        // destroyed nodes would get its turn.
        RunSeconds(3.0);
        EXPECT_FALSE(sink.HasPart("removed mid-jump")) << "the jump's completion died with the carrier";
    }
}

TEST_F(PlayerTest, ScriptedSelectShowsThenClearsTheHighlight) {
    Stage s = MakeStage(glm::vec3(0.0f, 2.0f, 0.0f));
    // The vector acts like a finger offset: 100 to the left aims at +90, as a real drag would.
    s.player->Select(glm::vec3(-100.0f, 0.0f, 0.0f), true);
    EXPECT_TRUE(Arrow(*s.player).ActiveSelf());
    EXPECT_NEAR(Aim(*s.player).angle, 90.0f, 1e-4f);
    EXPECT_TRUE(s.right->isSelect);
    EXPECT_TRUE(s.right->GetComponent<th::Highlight>()->IsOn());

    s.player->Select(glm::vec3(0.0f), false);
    EXPECT_FALSE(Arrow(*s.player).ActiveSelf());
    EXPECT_FALSE(s.right->isSelect);
    EXPECT_FALSE(s.right->GetComponent<th::Highlight>()->IsOn());
    // Select works without a press, so the player must not report a finger as down.
    EXPECT_FALSE(s.player->GetInputDown());
}

}  // namespace
}  // namespace game::testing
