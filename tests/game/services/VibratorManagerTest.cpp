/*
 * Drives the static vibration manager against in-memory preferences, a recording vibration bridge
 * and a log sink, and checks what each call plays, stores, logs and tells its listeners. Two
 * preference keys are involved: Trigger takes the on/off state from the saved setting "VIB", while
 * "VibratorEnable" mirrors the manager's current flag and is what the component loads. The
 * manager's flag, listeners and throttle clock outlive a single object, so the fixture resets them
 * around each test, and some tests also reset between cases.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/platform/DeviceModel.h"
#include "engine/platform/Log.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/RecordingVibrationBridge.h"
#include "engine/platform/Services.h"
#include "game/core/Data.h"
#include "game/services/HapticTypes.h"
#include "game/services/VibratorManager.h"

namespace game {
namespace {

using Kind = th::RecordingVibrationBridge::Kind;

/// Calls `UpdateTrigger` every frame while `on`, and notes the game time of each vibration it caused.
class ThrottledCaller : public th::Component {
public:
    bool on = true;
    th::RecordingVibrationBridge* bridge = nullptr;
    std::vector<double> playedAt;
    void Update() override {
        if (!on) {
            return;
        }
        // The bridge records what was actually played, so a grown call count is how this component
        // learns that the throttle let the call through.
        const size_t before = bridge->Calls().size();
        VibratorManager::UpdateTrigger(1, 0.5f);
        if (bridge->Calls().size() != before) {
            playedAt.push_back(GetScene().GetTime().Now());
        }
    }
};

class VibratorManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        th::Services::SetPrefs(&prefs);
        th::Services::SetVibrationBridge(&bridge);
        VibratorManager::ResetStatics();
        scene.MakeActive();
    }
    void TearDown() override {
        // Listeners bound by the tests capture the fixture or locals of a test, so they must be
        // dropped before those go away. The service pointers refer to fixture members and are
        // cleared for the same reason.
        VibratorManager::ResetStatics();
        th::Services::SetVibrationBridge(nullptr);
        th::Services::SetPrefs(nullptr);
        th::DeviceModel::SetName("Desktop");
    }

    /// Binds a listener that records every value it is told; returns what it has heard.
    std::vector<bool>& Listen() {
        heard.clear();
        VibratorManager::BindEvent([this](bool v) { heard.push_back(v); });
        // BindEvent tells the current flag at once to whoever is bound, so this second clear
        // leaves only the values told after Listen returns.
        heard.clear();
        return heard;
    }

    // Empty when the key was never written, which a plain GetInt with default 0 could not tell
    // apart from a stored 0.
    std::optional<int32_t> Mirror() const {
        return prefs.HasKey("VibratorEnable") ? std::optional<int32_t>(prefs.GetInt("VibratorEnable", 0))
                                              : std::nullopt;
    }

    th::MemoryPrefs prefs;
    th::RecordingVibrationBridge bridge;
    th::MemoryLogSink sink;
    th::Scene scene;
    std::vector<bool> heard;
};

TEST_F(VibratorManagerTest, EachHapticTypePlaysItsPattern) {
    struct Case {
        HapticTypes type;
        Kind kind;
        std::vector<int64_t> timings;
        std::vector<int32_t> amplitudes;
    };
    // Waveform entries alternate pause and buzz, each timing paired with the amplitude at the same
    // index. Success, for example, waits 0 ms, buzzes 20 ms at 40, pauses 20 ms, then buzzes 80 ms
    // at 255.
    const std::vector<Case> cases = {
        {HapticTypes::Selection, Kind::OneShot, {20}, {40}},
        {HapticTypes::LightImpact, Kind::OneShot, {20}, {40}},
        {HapticTypes::MediumImpact, Kind::OneShot, {40}, {120}},
        {HapticTypes::HeavyImpact, Kind::OneShot, {80}, {255}},
        {HapticTypes::Success, Kind::Waveform, {0, 20, 20, 80}, {0, 40, 0, 255}},
        {HapticTypes::Warning, Kind::Waveform, {0, 80, 20, 40}, {0, 255, 0, 120}},
        {HapticTypes::Failure,
         Kind::Waveform,
         {0, 40, 20, 40, 20, 80, 20, 20},
         {0, 120, 0, 120, 0, 255, 0, 40}},
    };
    for (const Case& c : cases) {
        const int32_t level = static_cast<int32_t>(c.type);
        SCOPED_TRACE(level);
        bridge.Clear();
        sink.Clear();
        VibratorManager::Trigger(level);
        ASSERT_EQ(bridge.Calls().size(), 1u);
        const auto& call = bridge.Calls().front();
        EXPECT_EQ(call.kind, c.kind);
        EXPECT_EQ(call.timingsMs, c.timings);
        EXPECT_EQ(call.amplitudes, c.amplitudes);
        EXPECT_EQ(call.repeat, -1) << "patterns play once";
        EXPECT_TRUE(sink.Has("[VibratorManager]:Trigger" + std::to_string(level)));
    }
}

TEST_F(VibratorManagerTest, LevelOutsideTheTypesPlaysNothingButIsLogged) {
    for (int32_t level : {-1, 7, 1000}) {
        VibratorManager::Trigger(level);
        // The log line is written even though no pattern matches, so its presence does not prove
        // that something was played.
        EXPECT_TRUE(sink.Has("[VibratorManager]:Trigger" + std::to_string(level)));
    }
    EXPECT_TRUE(bridge.Calls().empty());
}

TEST_F(VibratorManagerTest, TriggerFollowsTheSavedSetting) {
    struct Case {
        std::optional<int32_t> vib;
        bool on;
    };
    // Only a missing value or exactly 1 counts as on; 2 is off, so the setting is not read as
    // "anything but zero".
    const Case cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vib ? std::to_string(*c.vib) : "none");
        prefs.Clear();
        bridge.Clear();
        sink.Clear();
        if (c.vib) {
            prefs.SetInt("VIB", *c.vib);
        }
        std::vector<bool>& told = Listen();
        VibratorManager::Trigger(4);
        EXPECT_EQ(VibratorManager::VibratorEnable(), c.on);
        EXPECT_EQ(Mirror(), c.on ? 1 : 0);
        // The listener hears one value per trigger even when nothing changes: with "VIB" at 0 the
        // flag is already off after the reset, and false is still sent.
        EXPECT_EQ(told, std::vector<bool>{c.on});
        EXPECT_EQ(bridge.Calls().size(), c.on ? 1u : 0u);
        EXPECT_EQ(sink.Has("[VibratorManager]:Trigger4"), c.on);
        EXPECT_EQ(sink.Has("[VibratorManager]:VibratorEnable==False"), !c.on);
        // Drops this round's listener. Left bound, it would push into the same vector as the next
        // round's and each value would be counted twice.
        VibratorManager::ResetStatics();
    }
}

TEST_F(VibratorManagerTest, SwitchIsUndoneByTheNextTrigger) {
    for (bool saved : {true, false}) {
        SCOPED_TRACE(saved);
        VibratorManager::ResetStatics();
        bridge.Clear();
        Data::SetVib(saved);
        VibratorManager::Trigger(1);
        // Listening starts after the first trigger has taken over the saved value, so only Switch
        // and the second trigger are heard. With saved true, Switch tells false and stores 0, then
        // Trigger tells true, stores 1 and vibrates.
        std::vector<bool>& told = Listen();
        bridge.Clear();

        VibratorManager::Switch();
        EXPECT_EQ(VibratorManager::VibratorEnable(), !saved);
        EXPECT_EQ(Mirror(), saved ? 0 : 1);
        VibratorManager::Trigger(1);

        EXPECT_EQ(told, (std::vector<bool>{!saved, saved}));
        EXPECT_EQ(VibratorManager::VibratorEnable(), saved);
        EXPECT_EQ(Mirror(), saved ? 1 : 0);
        EXPECT_EQ(bridge.Calls().size(), saved ? 1u : 0u);
        EXPECT_EQ(Data::IsVibOn(), saved) << "the saved setting is never changed by the manager";
    }
}

TEST_F(VibratorManagerTest, BindEventTellsEveryListenerAndSkipsThoseOfDestroyedObjects) {
    std::vector<std::string> calls;
    VibratorManager::BindEvent([&](bool v) { calls.push_back(std::string("a") + (v ? "1" : "0")); });
    EXPECT_EQ(calls, std::vector<std::string>{"a0"}) << "the flag starts off";

    th::Node* button = scene.CreateNode("Button");
    VibratorManager::BindEvent(button, [&](bool v) { calls.push_back(std::string("b") + (v ? "1" : "0")); });
    // Binding b tells all listeners again, not just the new one, hence the second a0 before b0.
    EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a0", "b0"}));

    calls.clear();
    scene.Destroy(button);
    scene.RunFrames(1);
    // Listener a hears 1 twice: once from setting the flag, and once from the null bind, which
    // adds no listener but still tells the existing ones. The listener owned by the destroyed
    // button stays silent.
    VibratorManager::VibratorEnable(true);
    VibratorManager::BindEvent(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a1"}));
}

TEST_F(VibratorManagerTest, ComponentLoadsTheStoredMirror) {
    struct Case {
        std::optional<int32_t> stored;
        bool on;
    };
    const Case cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "none");
        VibratorManager::ResetStatics();
        prefs.Clear();
        if (c.stored) {
            prefs.SetInt("VibratorEnable", *c.stored);
        }
        std::vector<bool>& told = Listen();
        // Adding the component is enough to load the flag, with no frame run. It reads
        // "VibratorEnable", not "VIB", and a missing key counts as on and is written back as 1.
        scene.CreateNode("Vibrator")->AddComponent<VibratorManager>();
        EXPECT_EQ(VibratorManager::VibratorEnable(), c.on);
        EXPECT_EQ(told, std::vector<bool>{c.on});
        EXPECT_EQ(Mirror(), c.on ? 1 : 0);
    }
}

TEST_F(VibratorManagerTest, UpdateTriggerLetsOneVibrationThroughPerIntervalOfGameTime) {
    auto* caller = scene.CreateNode("Caller")->AddComponent<ThrottledCaller>();
    caller->bridge = &bridge;
    // 150 frames are 2.5 s of game time, room for at least four vibrations even if each gap runs a
    // frame over 0.5 s.
    scene.RunFrames(150);
    ASSERT_GE(caller->playedAt.size(), 4u);
    EXPECT_GE(caller->playedAt.front(), 0.5 - 1e-9) << "the throttle clock starts at 0";
    for (size_t i = 1; i < caller->playedAt.size(); ++i) {
        const double gap = caller->playedAt[i] - caller->playedAt[i - 1];
        EXPECT_GE(gap, 0.5 - 1e-9);
        // A vibration can only happen on a frame, so a gap may overshoot by up to one frame; the
        // extra half frame absorbs rounding.
        EXPECT_LT(gap, 0.5 + 1.5 / 60.0);
    }

    // One second without calls lets the interval run out, so the first call after time stops still
    // passes and the following ones do not.
    caller->on = false;
    scene.RunFrames(60);
    caller->playedAt.clear();
    caller->on = true;
    scene.GetTime().SetTimeScale(0.0);
    scene.RunFrames(120);
    EXPECT_EQ(caller->playedAt.size(), 1u) << "with time standing, one vibration and no more";

    scene.GetTime().SetTimeScale(1.0);
    // 27 frames are 0.45 s, still inside the interval; six more make 0.55 s and let the next
    // vibration through.
    scene.RunFrames(27);
    EXPECT_EQ(caller->playedAt.size(), 1u);
    scene.RunFrames(6);
    EXPECT_EQ(caller->playedAt.size(), 2u);
}

TEST_F(VibratorManagerTest, TabletsAndMusicPlayersAreRecognisedByModelName) {
    // The match is case-sensitive and may fall inside the name: "SuperPadX" counts through its
    // "Pad", while "ipad" does not.
    const std::pair<const char*, bool> cases[] = {
        {"iPad7,1", true},  {"iPod9,1", true}, {"SuperPadX", true}, {"iPhone12,1", false},
        {"Desktop", false}, {"ipad", false},   {"", false},
    };
    for (auto [model, expected] : cases) {
        th::DeviceModel::SetName(model);
        EXPECT_EQ(VibratorManager::IsiPadOriPod(), expected) << model;
    }
}

TEST_F(VibratorManagerTest, FailuresInsideTriggerAreLoggedAndPlayGoesOn) {
    bridge.FailNext("vibrator service gone");
    EXPECT_NO_THROW(VibratorManager::Trigger(2));
    ASSERT_FALSE(sink.Entries().empty());
    EXPECT_EQ(sink.Entries().back().text, "vibrator service gone");
    EXPECT_EQ(sink.Entries().back().level, th::LogLevel::Error);
    EXPECT_TRUE(bridge.Calls().empty());

    // The listener must stay quiet while it is being bound, because BindEvent calls it at once and
    // would run into the throw outside Trigger.
    bool broken = false;
    VibratorManager::BindEvent([&](bool) {
        if (broken) {
            throw std::runtime_error("listener broke");
        }
    });
    broken = true;
    sink.Clear();
    EXPECT_NO_THROW(VibratorManager::Trigger(2));
    EXPECT_TRUE(sink.Has("listener broke"));
    // Listeners are told before the pattern is played, so a throwing one keeps the bridge from
    // being called at all.
    EXPECT_TRUE(bridge.Calls().empty()) << "a failure ends the trigger where it happened";

    // The reset removes the throwing listener, after which the same trigger plays again.
    VibratorManager::ResetStatics();
    VibratorManager::Trigger(2);
    EXPECT_EQ(bridge.Calls().size(), 1u);
}

}  // namespace
}  // namespace game
