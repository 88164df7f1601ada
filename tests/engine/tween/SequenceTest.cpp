/*
 * Checks how a Sequence places tweens, callbacks, gaps and other sequences on one timeline and
 * runs them in order. Tests build the timeline before its first frame, because a running sequence
 * takes no more steps, then run the scene at 60 frames a second. Callbacks write "frame:what" into
 * a shared event list, so a single comparison covers both the frame and the order within it. Later
 * tests cover loops, yoyo, pausing, killing, a destroyed target and additions that must be
 * refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/tween/TweenFixture.h"

namespace th::test {
namespace {

class TweenSequenceTest : public TweenTest {
protected:
    /// Records "frame:what" when called.
    std::function<void()> Note(const std::string& what) {
        // The text is copied into the callback, but the frame is read when the callback runs, so a
        // note can be made long before it is due.
        return [this, what] { events.push_back(std::to_string(Frame()) + ":" + what); };
    }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(TweenSequenceTest, TimelineHitsEachStepOnItsFrame) {
    Node* node = MakeNode("Hand");
    bool secondStarted = false;
    TweenHandle second = tweens.Move(node, {1, 2, 0}, 1.0).OnComplete(Note("second done"));
    // The update callback runs on many frames; the flag keeps the first one only. The node is
    // still at (1, 0, 0) then, so the second tween takes its start from where the first left the
    // node, not from where the node stood when the tween was made.
    second.OnUpdate([&] {
        if (!secondStarted) {
            secondStarted = true;
            Note("second starts")();
            EXPECT_EQ(Pos(node), glm::vec3(1, 0, 0));
        }
    });
    Sequence seq = tweens.CreateSequence();
    seq.Append(tweens.Move(node, {1, 0, 0}, 0.5).OnComplete(Note("first done")))
        .AppendInterval(0.2)
        .Append(second)
        .AppendCallback(Note("callback"));
    seq.OnComplete(Note("sequence done"));
    // 0.5 + 0.2 + 1.0 s; the callback takes no time. At 60 frames a second the steps end on frames
    // 30, 42 and 102.
    EXPECT_DOUBLE_EQ(seq.Length(), 1.7);

    scene.RunFrames(30);
    EXPECT_EQ(Pos(node), glm::vec3(1, 0, 0));
    // Frame 41 is the last one inside the interval, which ends on frame 42.
    scene.RunFrames(11);  // the interval: nothing moves
    EXPECT_EQ(Pos(node), glm::vec3(1, 0, 0));
    scene.RunFrames(100);
    EXPECT_EQ(events, (Events{"30:first done", "42:second starts", "102:second done", "102:callback",
                              "102:sequence done"}));
    EXPECT_EQ(Pos(node), glm::vec3(1, 2, 0));
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(second.IsActive());
}

TEST_F(TweenSequenceTest, EndlessTutorialLoopCarriesOnFromWhereEachLoopEnded) {
    Node* hand = MakeNode("Hand");
    const glm::vec3 a{1, 1, 0};
    const glm::vec3 b{3, 1, 0};
    int loopsDone = 0;
    // One loop lasts 0.5 + 0.2 + 1.0 + 0.3 = 2 s or 120 frames, with the tap at 1.7 s. The taps
    // therefore come on frame 102 and every 120 frames after it.
    Sequence seq = tweens.CreateSequence();
    seq.Append(tweens.Move(hand, a, 0.5))
        .AppendInterval(0.2)
        .Append(tweens.Move(hand, b, 1.0))
        .AppendCallback(Note("tap"))
        .AppendInterval(0.3);
    seq.SetLoops(-1).OnStepComplete([&] { ++loopsDone; }).OnComplete(Note("never"));

    scene.RunFrames(135);  // 0.25 s into the second loop: on the way from b back to a
    // The second loop moves from b, where the first one ended, not from the origin. Frame 135 is
    // halfway through its 0.5 s move, and the default ease has covered 0.75 of the way by then.
    const glm::vec3 expected = b + (a - b) * 0.75f;
    EXPECT_NEAR(glm::distance(Pos(hand), expected), 0.0f, 1e-5f);
    scene.RunFrames(15);
    EXPECT_EQ(Pos(hand), a);
    // Brings the total to 1200 frames, exactly ten loops, with the tenth tap on frame 102 + 9 *
    // 120 = 1182.
    scene.RunFrames(1200 - 150);
    EXPECT_EQ(events, (Events{"102:tap", "222:tap", "342:tap", "462:tap", "582:tap", "702:tap", "822:tap",
                              "942:tap", "1062:tap", "1182:tap"}));
    EXPECT_EQ(loopsDone, 10);
    EXPECT_TRUE(seq.IsPlaying());
}

TEST_F(TweenSequenceTest, JoinInsertAndNestedSequencesTakeTheirPlaces) {
    Node* node = MakeNode("Label");
    float alpha = 1.0f;
    Sequence inner = tweens.CreateSequence();
    inner.Append(tweens.LocalMoveY(node, 1.0f, 0.25)).Append(tweens.LocalMoveY(node, 0.0f, 0.25));
    inner.OnComplete(Note("inner done"));

    // Join starts with the step appended last, so move and scale share 0 to 1 s. The inserted fade
    // runs from 0.5 to 1.5 s and pushes the end out to 1.5 s. The nested sequence is appended
    // there and lasts 0.5 s, which makes 2 s in all.
    Sequence seq = tweens.CreateSequence();
    seq.Append(tweens.MoveX(node, 2.0f, 1.0).OnComplete(Note("move done")))
        .Join(tweens.Scale(node, 3.0f, 1.0).OnComplete(Note("scale done")))
        .Insert(0.5, tweens.Value(1, 0, 1.0, [&](float v) { alpha = v; }).OnComplete(Note("fade done")))
        .Append(inner)
        .Join(tweens.Value(0, 1, 0.5, [](float) {}).OnUpdate(Note("count")).OnComplete(Note("count done")))
        .AppendCallback(Note("callback"));
    seq.OnComplete(Note("sequence done"));
    EXPECT_DOUBLE_EQ(seq.Length(), 2.0);

    // Frame 30 is the moment the fade begins, so alpha still has its start value; it first drops
    // on frame 31.
    scene.RunFrames(30);
    EXPECT_EQ(alpha, 1.0f);
    scene.RunFrames(1);
    EXPECT_LT(alpha, 1.0f);
    scene.RunFrames(120 - 31);
    // The joined tween starts with the nested sequence it joins, at 1.5 s.
    const auto firstCount = std::find_if(events.begin(), events.end(),
                                         [](const std::string& e) { return e.ends_with(":count"); });
    // Ends the test before the iterator is read if no count was noted.
    ASSERT_NE(firstCount, events.end());
    EXPECT_EQ(*firstCount, "90:count");
    // The count is noted on many frames, so it is taken out to leave a list short enough to
    // compare whole.
    events.erase(std::remove_if(events.begin(), events.end(),
                                [](const std::string& e) { return e.ends_with(":count"); }),
                 events.end());
    EXPECT_EQ(events, (Events{"60:move done", "60:scale done", "90:fade done", "120:inner done",
                              "120:count done", "120:callback", "120:sequence done"}));
    EXPECT_EQ(node->GetTransform().LocalPosition(), glm::vec3(2, 0, 0));
    EXPECT_EQ(node->GetTransform().LocalScale(), glm::vec3(3.0f));
    EXPECT_EQ(alpha, 0.0f);
}

TEST_F(TweenSequenceTest, YoyoSequencePlaysBackToTheStart) {
    Node* node = MakeNode("Hand");
    Sequence seq = tweens.CreateSequence();
    seq.Append(tweens.MoveX(node, 1.0f, 0.5).SetEase(Ease::Linear))
        .Append(tweens.MoveY(node, 1.0f, 0.5).SetEase(Ease::Linear))
        .InsertCallback(0.5, Note("corner"));
    // Two loops with yoyo are one run forward and one back, 60 frames each. The corner lies in the
    // middle of both, so its callback is due on frames 30 and 90.
    seq.SetLoops(2, LoopType::Yoyo).OnComplete(Note("done"));

    scene.RunFrames(60);
    EXPECT_EQ(Pos(node), glm::vec3(1, 1, 0));
    // Frame 75 is 15 frames into the way back. The steps run in reverse order, so y is half undone
    // while x has not started back.
    scene.RunFrames(15);
    EXPECT_NEAR(Pos(node).x, 1.0f, 1e-6f);
    EXPECT_NEAR(Pos(node).y, 0.5f, 1e-5f);
    scene.RunFrames(45);
    EXPECT_EQ(Pos(node), glm::vec3(0, 0, 0));
    EXPECT_EQ(events, (Events{"30:corner", "90:corner", "120:done"}));
}

TEST_F(TweenSequenceTest, PausedSequenceHoldsEveryTweenInIt) {
    Node* node = MakeNode("Hand");
    TweenHandle move = tweens.MoveX(node, 1.0f, 1.0).SetEase(Ease::Linear);
    Sequence seq = tweens.CreateSequence();
    seq.Append(move).OnComplete(Note("done"));
    scene.RunFrames(20);
    seq.Pause();
    EXPECT_FALSE(move.IsPlaying());
    move.Play();  // a tween in a sequence follows the sequence
    const float held = Pos(node).x;
    scene.RunFrames(40);
    EXPECT_EQ(Pos(node).x, held);
    seq.Play();
    // 20 frames played before the pause and 40 after it make up the full second. The 40 frames
    // spent paused move the end to frame 100.
    scene.RunFrames(40);
    EXPECT_EQ(Pos(node).x, 1.0f);
    EXPECT_EQ(events, (Events{"100:done"}));
}

TEST_F(TweenSequenceTest, KillEndsTheWholeSequence) {
    struct Case {
        bool complete;
        glm::vec3 expected;
        Events expectedEvents;
    };
    // Killed on frame 15, halfway through the first linear move, so a plain kill leaves x at 0.5
    // and runs no callback. A kill that completes takes the steps to their ends in timeline order
    // within that frame, and it does so once although the sequence loops without end.
    const Case cases[] = {
        {false, {0.5f, 0, 0}, {}},
        {true, {1, 1, 0}, {"15:first done", "15:callback", "15:second done", "15:sequence done"}},
    };
    for (const Case& c : cases) {
        Scene s;
        auto& tm = s.Service<TweenManager>();
        Node* node = s.CreateNode("Hand");
        events.clear();
        // The fixture's Note reads the frame of the fixture's scene, which does not advance here,
        // so this one reads the case's own scene.
        auto note = [&](const std::string& what) {
            return [&, what] { events.push_back(std::to_string(s.GetTime().FrameCount()) + ":" + what); };
        };
        TweenHandle first = tm.MoveX(node, 1.0f, 0.5).SetEase(Ease::Linear).OnComplete(note("first done"));
        TweenHandle second = tm.MoveY(node, 1.0f, 0.5).OnComplete(note("second done"));
        Sequence seq = tm.CreateSequence();
        seq.Append(first).AppendCallback(note("callback")).Append(second).SetLoops(-1);
        seq.OnComplete(note("sequence done"));
        s.RunFrames(15);
        seq.Kill(c.complete);
        EXPECT_FALSE(seq.IsActive());
        EXPECT_FALSE(first.IsActive());
        EXPECT_FALSE(second.IsActive());
        // Runs well past the rest of the timeline to show that nothing moves or reports after the
        // kill.
        s.RunFrames(120);
        EXPECT_EQ(node->GetTransform().Position(), c.expected) << c.complete;
        EXPECT_EQ(events, c.expectedEvents) << c.complete;
        EXPECT_EQ(tm.ActiveCount(), 0);
    }
}

TEST_F(TweenSequenceTest, DestroyedTargetKillsTheSequenceQuietly) {
    Node* hand = MakeNode("Hand");
    Node* other = MakeNode("Other");
    Sequence seq = tweens.CreateSequence();
    seq.Append(tweens.Move(hand, {1, 0, 0}, 0.5))
        .Join(tweens.Move(other, {1, 0, 0}, 0.5))
        .AppendCallback(Note("callback"))
        .SetLoops(-1)
        .OnComplete(Note("complete"));
    scene.RunFrames(10);
    // Only one of the two targets goes, yet the whole sequence must end with it, and neither the
    // callback nor OnComplete may run.
    scene.Destroy(hand);
    scene.RunFrames(120);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenSequenceTest, FaultyAdditionsAreLoggedAndRefused) {
    struct Case {
        const char* name;
        // Gets the case's own manager, scene and node and makes the faulty call; some cases run a
        // frame first to start a tween or sequence.
        std::function<void(TweenManager&, Scene&, Node*)> act;
        const char* expectedLog;
        float expectedX;  // where the node ends: the refused tween still plays on its own if it can
    };
    const Case cases[] = {
        {"tween already running",
         [](TweenManager& tm, Scene& s, Node* n) {
             TweenHandle t = tm.MoveX(n, 1.0f, 1.0);
             s.RunFrames(1);
             tm.CreateSequence().Append(t);
         },
         "Sequence::Append: the tween has already started", 1.0f},
        {"tween in another sequence",
         [](TweenManager& tm, Scene&, Node* n) {
             TweenHandle t = tm.MoveX(n, 1.0f, 1.0);
             tm.CreateSequence().Append(t);
             // The second sequence refuses the tween, which stays in the first and still brings
             // the node to 1.
             tm.CreateSequence().Join(t);
         },
         "Sequence::Join: the tween is already in a sequence", 1.0f},
        {"sequence already running",
         [](TweenManager& tm, Scene& s, Node* n) {
             Sequence seq = tm.CreateSequence();
             seq.Append(tm.MoveX(n, 1.0f, 1.0));
             s.RunFrames(1);
             // FAIL makes the test fail should the refused callback ever run.
             seq.AppendCallback([] { FAIL(); });
         },
         "Sequence::AppendCallback: the sequence has already started", 1.0f},
        {"tween killed",
         [](TweenManager& tm, Scene&, Node* n) {
             TweenHandle t = tm.MoveX(n, 1.0f, 1.0);
             t.Kill();
             tm.CreateSequence().Insert(0.5, t);
         },
         "Sequence::Insert: the tween has ended or was never made", 0.0f},
        {"sequence into itself",
         [](TweenManager& tm, Scene&, Node*) {
             Sequence seq = tm.CreateSequence();
             seq.Append(seq);
         },
         "Sequence::Append: a sequence cannot contain itself", 0.0f},
        {"endless tween",
         [](TweenManager& tm, Scene&, Node* n) {
             // This one is accepted after all, but with a single loop; otherwise the active count
             // below could not drop to 0.
             tm.CreateSequence().Append(tm.MoveX(n, 1.0f, 1.0).SetLoops(-1));
         },
         "Sequence::Append: an endless tween cannot be in a sequence; it plays once", 1.0f},
    };
    for (const Case& c : cases) {
        // Declared before the scene, so it is in place for whatever the case logs and is destroyed
        // after the scene.
        MemoryLogSink sink;
        Scene s;
        auto& tm = s.Service<TweenManager>();
        Node* node = s.CreateNode("N");
        c.act(tm, s, node);
        EXPECT_TRUE(sink.Has(c.expectedLog)) << c.name;
        // 120 frames are 2 s, enough for each 1 s tween to finish, inside a sequence or on its
        // own.
        s.RunFrames(120);
        EXPECT_EQ(node->GetTransform().Position().x, c.expectedX) << c.name;
        EXPECT_EQ(tm.ActiveCount(), 0) << c.name;
    }
}

}  // namespace
}  // namespace th::test
