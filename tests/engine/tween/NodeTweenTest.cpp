/*
 * Checks the tweens that drive a node's transform: jumps, turns, moves and scaling in world or
 * local space, single-axis moves and shakes. Most tests walk a table and build a fresh Scene for
 * each case, start the tween through that scene's TweenManager, run frames of 1/60 s and read the
 * transform back. Values met on the way are compared with a small tolerance, while the ends of
 * jumps and shakes must be exact. Shakes go through ShakeOffsets, which records the whole movement
 * so that runs can be compared with each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/tween/ShakeTrack.h"
#include "engine/tween/TweenFixture.h"

namespace th::test {
namespace {

using TweenNodeTest = TweenTest;

TEST_F(TweenNodeTest, JumpArcPeaksAtExactlyItsHeightAtMidHop) {
    struct Case {
        const char* name;
        glm::vec3 start;
        glm::vec3 end;
        int jumps;
        std::optional<Ease> ease;  // empty: the default
        int frame;
        glm::vec3 expected;
    };
    // All jumps last 60 frames and rise 2 above the straight line from start to end. One hop at a
    // quarter of the time is 4 * 2 * 0.25 * 0.75 = 1.5 high. With two hops each takes 30 frames,
    // so frames 15 and 45 are tops and frame 30 touches the line. On the sloped line the middle
    // lies at y = 2, which makes the top 4.
    const Case cases[] = {
        {"mid-jump", {0, 0, 0}, {4, 0, 0}, 1, Ease::Linear, 30, {2, 2, 0}},
        {"quarter", {0, 0, 0}, {4, 0, 0}, 1, Ease::Linear, 15, {1, 1.5f, 0}},
        {"default ease moves x, not the arc", {0, 0, 0}, {4, 0, 0}, 1, std::nullopt, 30, {3, 2, 0}},
        {"two hops: first top", {0, 0, 0}, {4, 0, 0}, 2, Ease::Linear, 15, {1, 2, 0}},
        {"two hops: landing between", {0, 0, 0}, {4, 0, 0}, 2, Ease::Linear, 30, {2, 0, 0}},
        {"two hops: second top", {0, 0, 0}, {4, 0, 0}, 2, Ease::Linear, 45, {3, 2, 0}},
        {"above a sloped line", {0, 1, 0}, {4, 3, -2}, 1, Ease::Linear, 30, {2, 4, -1}},
        {"lands exactly", {0.3f, 1, 0.7f}, {4.1f, 3.3f, -2.9f}, 3, std::nullopt, 60, {4.1f, 3.3f, -2.9f}},
    };
    for (const Case& c : cases) {
        Scene s;
        Node* node = s.CreateNode("Carrier");
        node->GetTransform().SetPosition(c.start);
        TweenHandle h = s.Service<TweenManager>().Jump(node, c.end, 2.0f, c.jumps, 1.0);
        // An empty ease must leave the handle alone, so that the case runs on the manager's
        // default. That default has covered 3 of 4 units at half time, while the arc still peaks
        // there.
        if (c.ease) {
            h.SetEase(*c.ease);
        }
        s.RunFrames(c.frame);
        const glm::vec3 p = node->GetTransform().Position();
        // The last frame must give the very end point, with no rounding left over from the arc or
        // the three hops.
        if (c.frame == 60) {
            EXPECT_EQ(p, c.expected) << c.name;
        } else {
            EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.name;
            EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.name;
            EXPECT_NEAR(p.z, c.expected.z, 1e-4f) << c.name;
        }
    }
}

TEST_F(TweenNodeTest, RotationTurnsTheShortWayUnlessToldOtherwise) {
    struct Case {
        const char* name;
        float startYaw;
        float endYaw;
        RotateMode mode;
        float midYaw;      // expected yaw at half time (linear), compared as a direction
        float widestTurn;  // largest angle from +Z met on the way
    };
    // Shortest from 0 to 270 goes 90 degrees backwards, so it passes -45 and never faces more than
    // 90 away from +Z. Full from 350 to 10 runs back through 340 degrees and faces 180 halfway.
    const Case cases[] = {
        {"350 to 10 through 0", 350, 10, RotateMode::Shortest, 0, 10},
        {"0 to 270 through -45", 0, 270, RotateMode::Shortest, -45, 90},
        {"350 to 10 the full way", 350, 10, RotateMode::Full, 180, 180},
    };
    for (const Case& c : cases) {
        Scene s;
        Node* node = s.CreateNode("Pointer");
        node->GetTransform().SetEulerAngles({0, c.startYaw, 0});
        s.Service<TweenManager>().Rotate(node, {0, c.endYaw, 0}, 1.0, c.mode).SetEase(Ease::Linear);
        float widest = 0.0f;
        for (int frame = 1; frame <= 60; ++frame) {
            s.RunFrames(1);
            const glm::vec3 forward = node->GetTransform().Forward();
            // The widest angle tells the two ways round apart, which the end rotation alone cannot
            // do.
            widest = std::fmax(widest, AngleBetween(forward, kForward));
            if (frame == 30) {
                const glm::vec3 expected = QuatFromEuler({0, c.midYaw, 0}) * kForward;
                EXPECT_LT(AngleBetween(forward, expected), 1e-2f) << c.name;
            }
        }
        EXPECT_NEAR(widest, c.widestTurn, 0.05f) << c.name;
        const glm::quat end = QuatFromEuler({0, c.endYaw, 0});
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
        EXPECT_NEAR(std::fabs(glm::dot(node->GetTransform().Rotation(), end)), 1.0f, 1e-6f) << c.name;
    }
}

TEST_F(TweenNodeTest, WorldAndLocalTweensUnderATransformedParent) {
    enum class Kind { Move, LocalMove, Rotate, LocalRotate, Scale };
    struct Case {
        const char* name;
        Kind kind;
        // Given in world space for Move and Rotate, and in the parent's space for the other kinds.
        glm::vec3 end;
        glm::vec3 expectedWorld;  // position, Euler degrees of a rotation, or lossy scale
        glm::vec3 expectedLocal;
    };
    // The parent sits at (10, 0, 0), turned by yaw 90 and scaled by 2.
    const Case cases[] = {
        {"Move", Kind::Move, {1, 0, 0}, {1, 0, 0}, {0, 0, -4.5f}},
        {"LocalMove", Kind::LocalMove, {1, 0, 0}, {10, 0, -2}, {1, 0, 0}},
        {"Rotate", Kind::Rotate, {0, 45, 0}, {0, 45, 0}, {0, 315, 0}},
        {"LocalRotate", Kind::LocalRotate, {0, 45, 0}, {0, 135, 0}, {0, 45, 0}},
        {"Scale", Kind::Scale, {3, 3, 3}, {6, 6, 6}, {3, 3, 3}},
    };
    // Yaw 90 turns +Z to +X and +X to -Z. World (1, 0, 0) is 9 units on the -X side of the parent,
    // which is local -Z, and the scale of 2 halves it to -4.5. The local move goes the other way:
    // 1 along local X becomes 2 along world -Z. Yaws add up, 45 + 90 = 135 and 45 - 90 = -45 or
    // 315, and scales multiply, 3 * 2 = 6.
    for (const Case& c : cases) {
        Scene s;
        auto& tm = s.Service<TweenManager>();
        Node* parent = s.CreateNode("Platform");
        parent->GetTransform().SetPosition({10, 0, 0});
        parent->GetTransform().SetEulerAngles({0, 90, 0});
        parent->GetTransform().SetLocalScale(glm::vec3(2.0f));
        Node* node = s.CreateNode("Soldier", parent);
        glm::vec3 world{};
        glm::vec3 local{};
        // Copies, because the rotation cases replace the Euler angles with facing directions
        // before the comparison.
        glm::vec3 expectedWorld = c.expectedWorld;
        glm::vec3 expectedLocal = c.expectedLocal;
        const Transform& t = node->GetTransform();
        switch (c.kind) {
            case Kind::Move:
            case Kind::LocalMove:
                // The returned handle is dropped here; the tween runs on without it.
                c.kind == Kind::Move ? tm.Move(node, c.end, 0.5) : tm.LocalMove(node, c.end, 0.5);
                // 30 frames are the full 0.5 s, so the end values are compared and the ease does
                // not matter.
                s.RunFrames(30);
                world = t.Position();
                local = t.LocalPosition();
                break;
            case Kind::Rotate:
            case Kind::LocalRotate:
                c.kind == Kind::Rotate ? tm.Rotate(node, c.end, 0.5) : tm.LocalRotate(node, c.end, 0.5);
                s.RunFrames(30);
                // Compared as facing directions: Euler readings near 0 may come back as 359.99.
                world = t.Rotation() * kForward;
                local = t.LocalRotation() * kForward;
                expectedWorld = QuatFromEuler(c.expectedWorld) * kForward;
                expectedLocal = QuatFromEuler(c.expectedLocal) * kForward;
                break;
            case Kind::Scale:
                tm.Scale(node, c.end, 0.5);
                s.RunFrames(30);
                world = t.LossyScale();
                local = t.LocalScale();
                break;
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(world[axis], expectedWorld[axis], 1e-4f) << c.name << " world axis " << axis;
            EXPECT_NEAR(local[axis], expectedLocal[axis], 1e-4f) << c.name << " local axis " << axis;
        }
    }
}

TEST_F(TweenNodeTest, SingleAxisMovesLeaveTheOtherAxesToOtherCode) {
    using AxisMove = TweenHandle (TweenManager::*)(Node*, float, double);
    struct Case {
        const char* name;
        AxisMove move;
        int axis;
        // Chooses the space in which the other code writes the position and in which the result is
        // read.
        bool local;
    };
    const Case cases[] = {
        {"MoveX", &TweenManager::MoveX, 0, false},
        {"MoveY", &TweenManager::MoveY, 1, false},
        {"MoveZ", &TweenManager::MoveZ, 2, false},
        {"LocalMoveX", &TweenManager::LocalMoveX, 0, true},
        {"LocalMoveY", &TweenManager::LocalMoveY, 1, true},
        {"LocalMoveZ", &TweenManager::LocalMoveZ, 2, true},
    };
    for (const Case& c : cases) {
        Scene s;
        Node* parent = s.CreateNode("Parent");
        // The offset makes world and local y differ by 5, so a tween that worked in the wrong
        // space would end at the wrong height.
        parent->GetTransform().SetPosition({0, 5, 0});
        Node* node = s.CreateNode("N", parent);
        (s.Service<TweenManager>().*c.move)(node, 8.0f, 1.0);
        s.RunFrames(20);
        // Written a third of the way through the tween. In the 40 frames that follow, the tween
        // brings its own axis to 8 and must leave the other two at these values. For MoveX the
        // node ends at (8, 7, 2).
        const glm::vec3 elsewhere{-3.0f, 7.0f, 2.0f};
        if (c.local) {
            node->GetTransform().SetLocalPosition(elsewhere);
        } else {
            node->GetTransform().SetPosition(elsewhere);
        }
        s.RunFrames(40);
        const glm::vec3 p = c.local ? node->GetTransform().LocalPosition() : node->GetTransform().Position();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(p[axis], axis == c.axis ? 8.0f : elsewhere[axis], 1e-5f)
                << c.name << " axis " << axis;
        }
    }
}

// Local position offsets of a 1 s shake of a node at (1, 2, 3), one per frame.
std::vector<glm::vec3> ShakeOffsets(const ShakeSettings& settings, std::optional<uint32_t> managerSeed = {},
                                    std::optional<Ease> ease = {}) {
    // Each call has its own scene and so a new manager, which lets two calls be compared as
    // independent runs.
    Scene s;
    auto& tm = s.Service<TweenManager>();
    // Set before the shake is made, since a shake without a seed takes one from the manager.
    if (managerSeed) {
        tm.SetSeed(*managerSeed);
    }
    const glm::vec3 start{1, 2, 3};
    Node* node = s.CreateNode("Label");
    node->GetTransform().SetLocalPosition(start);
    TweenHandle h = tm.Shake(node, 1.0, settings);
    if (ease) {
        h.SetEase(*ease);
    }
    // Entry i holds the offset after frame i + 1, so entry 59 is the end of the shake.
    std::vector<glm::vec3> offsets;
    for (int i = 0; i < 60; ++i) {
        s.RunFrames(1);
        offsets.push_back(node->GetTransform().LocalPosition() - start);
    }
    // Has to be an EXPECT: the fatal ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_FALSE(h.IsActive());
    return offsets;
}

// Looks at the entries from `from` up to but not including `to`, which must not exceed the size of
// the list. An empty range gives 0.
float LargestOffset(const std::vector<glm::vec3>& offsets, size_t from, size_t to) {
    float largest = 0.0f;
    for (size_t i = from; i < to; ++i) {
        largest = std::fmax(largest, glm::length(offsets[i]));
    }
    return largest;
}

TEST_F(TweenNodeTest, ShakeStaysWithinItsStrengthAndEndsExactlyAtTheStart) {
    const std::vector<glm::vec3> offsets = ShakeOffsets({.strength = {0.5f, 0.2f, 0.0f}, .seed = 7});
    for (const glm::vec3& o : offsets) {
        EXPECT_LE(std::fabs(o.x), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(o.y), 0.2f + 1e-5f);
        // Strength 0 must keep an axis perfectly still, so no tolerance is given.
        EXPECT_EQ(o.z, 0.0f);
    }
    // The limits above would also pass if the node never moved; this shows that it does.
    EXPECT_GT(LargestOffset(offsets, 0, 60), 0.2f);
    EXPECT_EQ(offsets.back(), glm::vec3(0.0f));
}

TEST_F(TweenNodeTest, FadeOutShrinksTheShakeTowardTheEnd) {
    // Both shakes have the same seed and strength, which leaves the fade as the one difference
    // between them.
    const ShakeSettings fading{.strength = glm::vec3(1.0f), .fadeOut = true, .seed = 3};
    const ShakeSettings steady{.strength = glm::vec3(1.0f), .fadeOut = false, .seed = 3};
    const auto faded = ShakeOffsets(fading, {}, Ease::Linear);
    const auto kept = ShakeOffsets(steady, {}, Ease::Linear);
    EXPECT_GT(LargestOffset(faded, 0, 10), 0.5f);
    // The range stops at entry 58, because entry 59 is exactly zero with or without a fade and
    // says nothing about it.
    EXPECT_LT(LargestOffset(faded, 50, 59), 0.2f);
    EXPECT_GT(LargestOffset(kept, 50, 59), 0.5f);
    EXPECT_LT(glm::length(faded[58]), 0.05f);
    EXPECT_EQ(faded.back(), glm::vec3(0.0f));
    EXPECT_EQ(kept.back(), glm::vec3(0.0f));
}

TEST_F(TweenNodeTest, ShakeReplaysFromItsSeed) {
    const ShakeSettings seeded{.strength = glm::vec3(0.3f), .seed = 42};
    // Leaves the seed out, so the result hangs on the manager's seed alone.
    const ShakeSettings unseeded{.strength = glm::vec3(0.3f)};
    EXPECT_EQ(ShakeOffsets(seeded), ShakeOffsets(seeded));
    EXPECT_NE(ShakeOffsets(seeded), ShakeOffsets({.strength = glm::vec3(0.3f), .seed = 43}));
    // Without a seed of its own, a shake draws one from the manager, which starts from a fixed seed.
    EXPECT_EQ(ShakeOffsets(unseeded), ShakeOffsets(unseeded));
    EXPECT_EQ(ShakeOffsets(unseeded, 9), ShakeOffsets(unseeded, 9));
    EXPECT_NE(ShakeOffsets(unseeded, 9), ShakeOffsets(unseeded, 10));
}

TEST_F(TweenNodeTest, ShakeRandomnessBendsEachTurnAwayFromStraightBack) {
    Node* node = MakeNode("Label");
    for (float randomness : {0.0f, 45.0f, 180.0f}) {
        // Built directly rather than through the manager, because the test needs the planned
        // points and not the positions between them.
        const ShakeTrack track(
            *node, 1.0,
            {.strength = glm::vec3(1.0f), .vibrato = 20, .randomness = randomness, .fadeOut = false}, 11);
        const auto& path = track.Path();
        ASSERT_EQ(path.size(), 22u);
        float widest = 0.0f;
        // The first and last points are left out, so each angle lies between two neighbouring
        // swings. Straight back is the previous offset negated: with randomness 0 each swing must
        // point there, and with 45 it may miss by up to 45 degrees.
        for (size_t i = 2; i + 1 < path.size(); ++i) {
            widest = std::fmax(widest, AngleBetween(path[i], -path[i - 1]));
        }
        EXPECT_LE(widest, randomness + 0.1f);
        // With randomness 0 there is no bend to find. For the others some turn must use a fair
        // part of the allowance, or a track that ignored the setting would pass.
        if (randomness > 0.0f) {
            EXPECT_GT(widest, randomness / 3.0f);
        }
    }
}

}  // namespace
}  // namespace th::test
