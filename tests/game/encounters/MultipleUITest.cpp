/*
 * Checks the bonus meter and the trigger that starts it. When the carrier enters the trigger, the
 * time scale drops to 0 and a pin sweeps over four zones; a tap stops it, adds the bonus of the
 * zone under the pin to the crowd, shows a burst and lets time run again. Some tests drive the
 * meter directly through Play and Stop, others play the whole course with a carrier, physics
 * frames and scripted taps. The canvas is built before the trigger, which looks for its meter as
 * soon as it is added.
 */
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/ScriptedInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/control/Player.h"
#include "game/encounters/EncounterFixture.h"
#include "game/encounters/MultipleAddByUI.h"
#include "game/encounters/MultipleUI.h"
#include "game/ui/UIManager.h"

namespace game::testing {
namespace {

/// The UI canvas with its manager and the meter as designers lay it out (loaded from text, switched
/// off until it is played), a carrier and a meter trigger 5 m ahead of it.
class MultipleUITest : public EncounterFixture {
protected:
    // Each mark is the left edge of a zone, and the last zone runs on to the right limit: -210 to
    // -100, -100 to 0, 0 to 100 and 100 to 210.
    static constexpr const char* kMarks = "[-210, -100, 0, 100]";
    const glm::vec3 kTriggerAt{0.0f, 0.0f, 5.0f};

    void SetUp() override {
        // The base must run first, since it creates the scene whose input is redirected here.
        EncounterFixture::SetUp();
        scene->GetInput().SetSource(&input);
    }

    /// The canvas; the meter's strip holds `labels` texts and its pin stands at `pinX`.
    MultipleUI* MakeMeter(int labels = 4, const std::string& marks = kMarks, float pinX = 0.0f) {
        std::string texts;
        // The labels start as "?", so a text the meter has not written can be told apart from one
        // it has.
        for (int i = 0; i < labels; ++i) {
            texts += std::string(i ? "," : "") + R"({"name": "Zone)" + std::to_string(i + 1) +
                     R"(", "components": [{"type": "RectTransform", "sizeDelta": [100, 60]},
                                          {"type": "Text", "text": "?"}]})";
        }
        const std::string strip =
            R"({"name": "sliderArea", "components": [{"type": "RectTransform", "sizeDelta": [420, 60]}],
                "children": [)" +
            texts + "]}";
        const std::string pin =
            R"({"name": "pin", "components": [{"type": "RectTransform", "anchoredPosition": [)" +
            std::to_string(pinX) + R"(, 30], "sizeDelta": [8, 80]}]})";
        // The meter starts switched off, as it only shows while it is played. Its marks come in as
        // text, so a test can pass a list that is too short.
        const std::string meterNode = R"({"name": "PinMeter", "active": false, "components": [
              {"type": "RectTransform", "sizeDelta": [520, 200]},
              {"type": "MultipleUI", "limiMinX": -210, "limiMaxX": 210, "separationMarkValues": )" +
                                      marks + R"(}], "children": [)" + strip + "," + pin + "]}";
        // The counter gives each canvas a template name of its own, which matters to tests that
        // build several. "@PinMeter" refers to the child node by name, so the manager's field and
        // the node name have to agree.
        const th::TemplateRef canvas =
            Template("ui" + std::to_string(++meters) + ".json", R"({"name": "Canvas", "components": [
              {"type": "RectTransform"}, {"type": "Canvas"}, {"type": "UIManager", "multipleUi": "@PinMeter"}],
              "children": [)" + meterNode + "]}");
        th::Node* node = canvas.Instantiate(*scene);
        // Both members are overwritten by each call. Tests that loop destroy the old canvas
        // through ui before they build another.
        ui = node->GetComponent<UIManager>();
        meter = ui->multipleUi.Get();
        EXPECT_NE(meter, nullptr);
        return meter;
    }

    float PinX() const { return meter->pinRectTran->anchoredPosition.x; }
    th::RectTransform& Pin() const { return *meter->pinRectTran.Get(); }

    /// The bonus the meter reports when stopped with its pin at `x`.
    int32_t BonusAt(float x) {
        // Play comes before the pin is placed and no frame runs before Stop, so the pin is judged
        // exactly at x. The callback has to run inside Stop; if it did not, the -1 would be
        // returned. The pin stays at x afterwards.
        meter->Play();
        Pin().anchoredPosition.x = x;
        int32_t got = -1;
        meter->Stop([&got](int32_t n) { got = n; });
        return got;
    }

    /// The carrier (tag "Player", a kinematic body) at the origin with a crowd of `count` soldiers.
    PeopleTroops* MakeCarrier(int count) {
        th::Node* node = scene->CreateNode("Carrier");
        node->SetTag("Player");
        node->SetActive(false);
        auto* body = node->AddComponent<th::Rigidbody>();
        body->SetKinematic(true);
        node->AddComponent<th::SphereCollider>()->SetRadius(0.3f);
        node->AddComponent<Player>();
        auto* troops = node->AddComponent<PeopleTroops>();
        // The recruits a bonus adds are made from this template, so it carries the same kind of
        // body and collider as the hand-built soldiers. It is set before the node is switched on.
        troops->peoplePerfab =
            Template("soldier.json", R"({"name": "Recruit", "tag": "People", "components": [
            {"type": "People"}, {"type": "Rigidbody", "useGravity": false, "constraints": ["FreezeRotation"]},
            {"type": "SphereCollider", "radius": 0.25}]})");
        for (int i = 0; i < count; ++i) {
            // The soldiers stand in a row 1 m behind the carrier, away from the trigger ahead.
            MakeSoldier(node, {0.6f * static_cast<float>(i), 0.0f, -1.0f}, "Soldier" + std::to_string(i));
        }
        node->SetActive(true);
        carrier = node;
        return troops;
    }

    MultipleAddByUI* MakeTrigger() {
        trigger = scene->CreateNode("PinTrigger");
        trigger->GetTransform().SetPosition(kTriggerAt);
        auto* box = trigger->AddComponent<th::BoxCollider>();
        box->SetTrigger(true);
        // The box is 2 m wide and centred 5 m ahead, so it spans z from 4 to 6; a carrier of
        // radius 0.3 at the origin is well outside it.
        box->SetSize(glm::vec3(2.0f));
        return trigger->AddComponent<MultipleAddByUI>();
    }

    /// Puts `node` at `at` and runs frames until a physics step has seen it there.
    void MoveTo(th::Node& node, const glm::vec3& at) {
        node.GetTransform().SetPosition(at);
        scene->RunFrames(3);
    }

    // Press and release are both queued before the frame runs, so a single frame has to notice a
    // complete tap.
    void Tap() {
        input.Press({375.0f, 667.0f});
        input.Release();
        scene->RunFrames(1);
    }

    double TimeScale() const { return scene->GetTime().TimeScale(); }

    /// The pool's bursts that are switched on.
    std::vector<th::Node*> ActiveBursts(const PoolMananger& pool) const {
        std::vector<th::Node*> out;
        for (int i = 0; i < pool.GetNode().ChildCount(); ++i) {
            th::Node* n = pool.GetNode().GetChild(i);
            // The pool keeps the death bursts under the same node, so the name must begin with
            // "Up" to count.
            if (n->ActiveSelf() && n->Name().rfind("Up", 0) == 0) {
                out.push_back(n);
            }
        }
        return out;
    }

    // The scene holds a pointer to this source. TearDown destroys the scene before the members of
    // the test go, so the pointer does not outlive it.
    th::ScriptedInput input;
    int meters = 0;
    UIManager* ui = nullptr;
    MultipleUI* meter = nullptr;
    th::Node* carrier = nullptr;
    th::Node* trigger = nullptr;
};

TEST_F(MultipleUITest, TheZonesGiveTheirBonusAndAPinOnAMarkBelongsToTheZoneOnItsRight) {
    MakeMeter();
    const struct {
        float x;
        int32_t bonus;
    } cases[] = {
        {-210.0f, 10}, {-150.0f, 10}, {-100.01f, 10}, {-100.0f, 20}, {-0.5f, 20},
        {0.0f, 50},    {50.0f, 50},   {99.9f, 50},    {100.0f, 40},  {210.0f, 40},
    };
    // One meter serves all cases, since BonusAt plays and stops it afresh each time. The pairs
    // around -100 and 100 pin down the edges: -100.01 still gives 10, -100 already gives 20.
    for (const auto& c : cases) {
        EXPECT_EQ(BonusAt(c.x), c.bonus) << "pin at " << c.x;
    }
    EXPECT_EQ(meter->addNums, (std::array<int32_t, 4>{10, 20, 50, 40}));
    std::vector<std::string> labels;
    for (const auto& t : meter->texts) {
        labels.push_back(t->text);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"+10", "+20", "+50", "+40"}));

    // The arguments do not follow the zones from left to right: the first goes to the third zone,
    // the second to the fourth and the last to the first. The plus sign is put before the number
    // even if it is negative, hence "+-4".
    meter->SetAddNum(7, 6, 5, -4);
    EXPECT_EQ(meter->texts[0]->text, "+-4");
    EXPECT_EQ(meter->texts[2]->text, "+7");
    EXPECT_EQ(BonusAt(150.0f), 6);
}

TEST_F(MultipleUITest, ThePinSweepsFourUnitsAFrameTurnsExactlyAtTheEndsAndKeepsItsPlaceAcrossUses) {
    MakeMeter();
    // The pin has to move on unscaled time, or it would stand still while the world is held.
    scene->GetTime().SetTimeScale(0.0);  // as while a trigger holds the world
    meter->Play();
    EXPECT_TRUE(meter->GetNode().ActiveSelf());

    // From 0 the pin reaches 208 after 52 frames of 4 units. Frame 53 would give 212, so the pin
    // is held at 210 and its speed turns negative; the following frame gives 206.
    scene->RunFrames(52);
    EXPECT_FLOAT_EQ(PinX(), 208.0f);
    scene->RunFrames(1);
    EXPECT_FLOAT_EQ(PinX(), 210.0f);
    EXPECT_FLOAT_EQ(meter->speed, -4.0f);
    scene->RunFrames(1);
    EXPECT_FLOAT_EQ(PinX(), 206.0f);
    EXPECT_FLOAT_EQ(Pin().anchoredPosition.y, 30.0f);

    scene->RunFrames(104);  // 416 units back to the left end
    // 206 less 416 lands exactly on the limit, and reaching it without overshoot must already turn
    // the pin.
    EXPECT_FLOAT_EQ(PinX(), -210.0f);
    EXPECT_FLOAT_EQ(meter->speed, 4.0f);
    scene->RunFrames(2);
    EXPECT_FLOAT_EQ(PinX(), -202.0f);

    meter->Stop(nullptr);
    EXPECT_FALSE(meter->GetNode().ActiveSelf());
    EXPECT_FALSE(meter->IsPlay());
    // The pin rests during these frames because the meter is switched off; after Play it goes on
    // from -202 to -198.
    scene->RunFrames(5);
    meter->Play();
    scene->RunFrames(1);
    EXPECT_FLOAT_EQ(PinX(), -198.0f) << "neither the place nor the direction is reset";
}

// On a display faster (or slower) than 60 Hz the pin keeps its speed by time: a sweep end to end takes
// 1.75 s whatever the frame rate, so the zones are open as long on every screen.
TEST_F(MultipleUITest, ThePinSweepsByTimeSoASweepTakesTheSameOnEveryDisplay) {
    for (const int hz : {60, 120, 144, 30}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        MakeMeter();
        scene->GetTime().SetTimeScale(0.0);
        meter->Play();
        // Frames from the turn at the right end to the turn at the left end.
        int frames = 0, turns = 0;
        // The speed changes only when the pin turns, so comparing it with the last value seen
        // finds the turns.
        float direction = meter->speed;
        // The first turn comes after 210 units, 0.875 s, and the second 1.75 s later, at about
        // 2.63 s. Four seconds of frames are therefore enough, and the limit stops the loop if the
        // pin never turns.
        for (int i = 0; i < 4 * hz && turns < 2; ++i) {
            scene->RunFrame(1.0 / hz);
            // Counting starts after the first turn and includes the frame of the second. At 60 Hz
            // that is 420 / 4 = 105 frames; at 30 Hz the pin moves 8 a frame and needs 53, which
            // the tolerance of one frame allows for.
            frames += turns == 1 ? 1 : 0;
            if (meter->speed != direction) {
                direction = meter->speed;
                ++turns;
            }
        }
        ASSERT_EQ(turns, 2);
        EXPECT_NEAR(static_cast<double>(frames) / hz, 1.75, 1.0 / hz + 1e-6) << "a sweep takes 1.75 s";
        scene->Destroy(&ui->GetNode());
        scene->RunFrames(1);
    }
}

TEST_F(MultipleUITest, TheCarrierFreezesTheWorldUntilTheTapAndTheCrowdGainsTheBonus) {
    PoolMananger* pool = MakePool(2);
    MakeMeter();
    PeopleTroops* troops = MakeCarrier(3);
    MakeTrigger();
    scene->RunFrames(2);
    // This tap comes before the carrier is in the trigger, so it must not be remembered and used
    // later.
    Tap();
    EXPECT_EQ(TimeScale(), 1.0) << "a press before the carrier entered stops nothing";

    MoveTo(*carrier, kTriggerAt);
    EXPECT_EQ(log.Count("----->>生成>>>"), 1);
    EXPECT_EQ(TimeScale(), 0.0);
    EXPECT_TRUE(meter->IsPlay());
    bool timerFired = false;
    // The timer would be due within one frame of normal time. That it stays silent for ten frames
    // shows that game time is held and not merely the movement.
    scene->Timers().After(0.01, troops, [&timerFired] { timerFired = true; });
    const double frozenAt = scene->GetTime().Now();
    // Together with the frames of MoveTo and the tap, the pin has moved for at most 14 frames, or
    // 56 units, so it is still short of the mark at 100 and the bonus is 50.
    scene->RunFrames(10);  // the pin walks from 0 into the third zone
    EXPECT_GT(PinX(), 0.0f);
    EXPECT_EQ(scene->GetTime().Now(), frozenAt);
    EXPECT_FALSE(timerFired);

    Tap();
    EXPECT_EQ(TimeScale(), 1.0);
    EXPECT_FALSE(meter->GetNode().ActiveSelf());
    EXPECT_FALSE(trigger->ActiveSelf());
    EXPECT_EQ(troops->GetBaseCount(), 3 + 50);
    const std::vector<th::Node*> bursts = ActiveBursts(*pool);
    ASSERT_EQ(bursts.size(), 1u);
    // The burst appears at the carrier, turned to point straight up, with a scale of 4 in place of
    // the template's 5.
    const th::Transform& burst = bursts.front()->GetTransform();
    EXPECT_LT(glm::distance(burst.Position(), carrier->GetTransform().Position()), 1e-4f);
    EXPECT_LT(glm::distance(burst.Forward(), glm::vec3(0, 1, 0)), 1e-4f);
    EXPECT_EQ(burst.LocalScale(), glm::vec3(4.0f));
    // Two frames of running time are more than the 0.01 s the timer was waiting for, so it was
    // delayed and not lost.
    scene->RunFrames(2);
    EXPECT_TRUE(timerFired);

    // Done for good: even switched on again and re-entered, the trigger does nothing.
    MoveTo(*carrier, {0, 0, 0});
    trigger->SetActive(true);
    MoveTo(*carrier, kTriggerAt);
    Tap();
    EXPECT_EQ(TimeScale(), 1.0);
    EXPECT_FALSE(meter->GetNode().ActiveSelf());
    EXPECT_EQ(troops->GetBaseCount(), 53);
    EXPECT_EQ(log.Count("----->>生成>>>"), 1);
}

TEST_F(MultipleUITest, OnlyTheCarrierStartsTheMeter) {
    MakeMeter();
    MakeTrigger();
    th::Node* soldier = scene->CreateNode("Stray");
    soldier->SetTag("People");
    // The stray has a body and a collider much like the carrier's, so the trigger can touch it; it
    // lacks the tag and the Player component.
    soldier->AddComponent<th::Rigidbody>()->SetKinematic(true);
    soldier->AddComponent<th::SphereCollider>()->SetRadius(0.3f);
    MoveTo(*soldier, kTriggerAt);
    EXPECT_EQ(TimeScale(), 1.0);
    EXPECT_FALSE(meter->GetNode().ActiveSelf());

    // The same trigger must still work for the carrier, which shows that the stray did not use it
    // up. There is no pool in this scene, and the bonus counts all the same.
    PeopleTroops* troops = MakeCarrier(1);
    MoveTo(*carrier, kTriggerAt);
    EXPECT_EQ(TimeScale(), 0.0);
    Tap();
    EXPECT_EQ(troops->GetBaseCount(), 1 + 50);
}

TEST_F(MultipleUITest, ASceneWithoutAMeterIsLoggedAndItsTriggerNeverHoldsTheWorld) {
    th::Node* canvas = scene->CreateNode("Canvas");
    // The manager is present but its meter reference is left empty. The log is checked before any
    // frame runs, so the trigger must report this as soon as it is added.
    canvas->AddComponent<UIManager>();
    MakeCarrier(1);
    MakeTrigger();
    EXPECT_TRUE(log.HasPart("MultipleAddByUI 'PinTrigger': the UI manager has no meter"));
    MoveTo(*carrier, kTriggerAt);
    Tap();
    EXPECT_EQ(TimeScale(), 1.0);
}

TEST_F(MultipleUITest, WithoutAFreeBurstTheBonusStillCountsAndTheWorldRunsAgain) {
    PoolMananger* pool = MakePool(0);
    // The pin starts at 150, inside the fourth zone. The few frames before the tap move it by 16
    // units at most, so it stays short of the turn at 210 and the bonus is 40.
    MakeMeter(4, kMarks, 150.0f);
    PeopleTroops* troops = MakeCarrier(2);
    MakeTrigger();
    MoveTo(*carrier, kTriggerAt);
    ASSERT_EQ(TimeScale(), 0.0);
    Tap();
    EXPECT_EQ(troops->GetBaseCount(), 2 + 40);
    EXPECT_TRUE(ActiveBursts(*pool).empty());
    EXPECT_EQ(TimeScale(), 1.0);
    EXPECT_FALSE(trigger->ActiveSelf());
}

TEST_F(MultipleUITest, AStripWithMoreThanFourTextsIsLoggedAndOnlyTheFirstFourAreLabelled) {
    MakeMeter(5);
    meter->Play();
    EXPECT_TRUE(log.HasPart("MultipleUI 'PinMeter': the strip holds 5 texts"));
    // The fifth text is still gathered into the list; it just has no bonus to show and keeps its
    // "?".
    ASSERT_EQ(meter->texts.size(), 5u);
    EXPECT_EQ(meter->texts[3]->text, "+40");
    EXPECT_EQ(meter->texts[4]->text, "?");
}

TEST_F(MultipleUITest, MissingMarksAreLoggedAndTheirZonesAreNeverWon) {
    // The pin belongs to the last zone whose mark exists and is not to its right. With three
    // marks, 200 falls to the third zone and gives 50; with one mark or none the first zone takes
    // everything and gives 10.
    const struct {
        const char* marks;
        float x;
        int32_t bonus;
    } cases[] = {
        {"[-210, -100, 0]", 200.0f, 50},
        {"[-210, -100, 0]", -50.0f, 20},
        {"[0]", 200.0f, 10},
        {"[]", 200.0f, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marks);
        // Emptying the log makes every case prove its own message, instead of finding the one from
        // the case before.
        log.Clear();
        MakeMeter(4, c.marks);
        EXPECT_EQ(BonusAt(c.x), c.bonus);
        EXPECT_TRUE(log.HasPart("MultipleUI 'PinMeter': separationMarkValues has"));
        scene->Destroy(&ui->GetNode());
        scene->RunFrames(1);
    }
}

}  // namespace
}  // namespace game::testing
