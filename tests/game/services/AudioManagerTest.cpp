/*
 * Drives the static `AudioManager` calls against a silent backend that records sound events, and
 * checks the switch in every place it shows: the stored "SoundOn" value, both output volumes, the
 * listeners, the button's icon and the log. Most tests call `BuildService` first, which leaves the
 * music running, then change the switch through a button or a static call. The switch and its
 * listeners are static and outlive a scene, so `SetUp` and `TearDown` reset them. Destroying a
 * node is followed by one frame before its effects are checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioServices.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/services/AudioManager.h"
#include "game/services/BGMManager.h"
#include "game/services/SFXManager.h"
#include "game/services/SoundBtnUI.h"

namespace game {
namespace {

using Kind = th::SilentAudioBackend::EventKind;

std::shared_ptr<const th::AudioClip> Clip(std::string name, double seconds) {
    return std::make_shared<const th::AudioClip>(std::move(name), 1000, 1,
                                                 std::vector<int16_t>(static_cast<size_t>(seconds * 1000)));
}

/// The sound service as the scene holds it: the two players (each with its output) created before the
/// facade that refers to them, and a sound button with its icon.
class AudioManagerTest : public ::testing::Test {
protected:
    // Preferences and backend are in place before a test builds anything, because waking the
    // service reads the stored switch and starts the music at once. Resetting the statics makes
    // the switch start off with no listeners from an earlier test.
    void SetUp() override {
        th::Services::SetPrefs(&prefs);
        th::AudioServices::SetBackend(&backend);
        AudioManager::ResetStatics();
        scene.MakeActive();
    }
    void TearDown() override {
        AudioManager::ResetStatics();
        th::AudioServices::SetBackend(nullptr);
        th::Services::SetPrefs(nullptr);
    }

    // Everything between `BeginBuild` and `EndBuild` is wired before the components wake, so the
    // clip lists and the facade's two references are filled when the music starts. No frame is
    // needed afterwards. A second call builds another service in the same scene and overwrites the
    // fixture's pointers, so a test that still needs the first one must save them.
    void BuildService() {
        scene.BeginBuild();
        th::Node* root = scene.CreateNode("Audio");
        th::Node* sfxNode = scene.CreateNode("SFX", root);
        sfxOutput = sfxNode->AddComponent<th::AudioOutput>();
        sfx = sfxNode->AddComponent<SFXManager>();
        sfx->clip_list = {Clip("click", 0.04), Clip("pop", 0.1), Clip("chime", 0.3)};
        th::Node* bgmNode = scene.CreateNode("BGM", root);
        bgmOutput = bgmNode->AddComponent<th::AudioOutput>();
        bgm = bgmNode->AddComponent<BGMManager>();
        bgm->bgm_clip_list = {Clip("theme", 2.0)};
        facade = scene.CreateNode("AudioManager", root)->AddComponent<AudioManager>();
        facade->sfxManager = sfx;
        facade->bgmManager = bgm;
        scene.EndBuild(root);
    }

    // Overwrites `button` and `icon`, so after a second call they refer to the newest button. The
    // frame at the end lets `Start` run before a test clicks.
    SoundBtnUI* BuildButton() {
        scene.BeginBuild();
        th::Node* node = scene.CreateNode("SoundBtn");
        button = node->AddComponent<th::Button>();
        icon = node->AddComponent<th::Image>();
        auto* ui = node->AddComponent<SoundBtnUI>();
        ui->btn = button;
        ui->btnImg = icon;
        ui->soundOnSprite = "sound_on";
        ui->soundOffSprite = "sound_off";
        scene.EndBuild(node);
        scene.RunFrames(1);  // Start
        return ui;
    }

    // Keeps "never stored" apart from a stored 0. The -1 default would show only if the key
    // existed without a readable number.
    std::optional<int32_t> Stored() const {
        return prefs.HasKey("SoundOn") ? std::optional<int32_t>(prefs.GetInt("SoundOn", -1)) : std::nullopt;
    }

    /// The last start of `clip` the backend saw.
    const th::SilentAudioBackend::Event* LastStart(const std::string& clip) const {
        // The loop does not stop at the first match, so the latest start wins; null means the clip
        // never started. The result points into the backend's event list, so use it before more
        // events are recorded.
        const th::SilentAudioBackend::Event* found = nullptr;
        for (const auto& e : backend.Events()) {
            if (e.kind == Kind::Start && e.clip == clip) {
                found = &e;
            }
        }
        return found;
    }

    th::MemoryPrefs prefs;
    th::SilentAudioBackend backend;
    th::MemoryLogSink sink;
    th::Scene scene;
    th::AudioOutput* sfxOutput = nullptr;
    th::AudioOutput* bgmOutput = nullptr;
    SFXManager* sfx = nullptr;
    BGMManager* bgm = nullptr;
    AudioManager* facade = nullptr;
    th::Button* button = nullptr;
    th::Image* icon = nullptr;
};

TEST_F(AudioManagerTest, CreationAppliesTheStoredSwitchToBothVolumesWhileTheMusicRuns) {
    struct Case {
        std::optional<int32_t> stored;
        bool on;
    };
    // Only a missing value or exactly 1 means on. The 7 counts as off and is also written back as
    // 0, which the `Stored()` check below confirms.
    const Case cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "fresh install");
        prefs.Clear();
        if (c.stored) {
            prefs.SetInt("SoundOn", *c.stored);
        }
        std::vector<bool> heard;
        AudioManager::BindEvent([&](bool v) { heard.push_back(v); });
        // Binding tells the listener the current value immediately. Dropping that call leaves just
        // the notification caused by creating the service, which must come exactly once.
        heard.clear();
        sink.Clear();

        BuildService();
        EXPECT_EQ(AudioManager::SoundOn(), c.on);
        EXPECT_EQ(Stored(), c.on ? 1 : 0);
        EXPECT_EQ(heard, std::vector<bool>{c.on});
        const float volume = c.on ? 1.0f : 0.0f;
        EXPECT_EQ(sfxOutput->Volume(), volume);
        EXPECT_EQ(bgmOutput->Volume(), volume);
        ASSERT_EQ(backend.Playing().size(), 1u) << "the music plays, heard or not";
        EXPECT_EQ(backend.Playing().front().clip->Name(), "theme");
        EXPECT_TRUE(backend.Playing().front().loop);
        EXPECT_EQ(backend.Playing().front().volume, volume);
        EXPECT_TRUE(sink.Has("AudioManager:PlayBgmtheme"));

        scene.Destroy(scene.FindPath("/Audio"));
        scene.RunFrames(1);
        // The listener bound above captures this pass's `heard` by reference, so it must be
        // dropped before the vector goes out of scope. The destroyed service likewise has to be
        // gone, or the next pass would find two tracks playing.
        AudioManager::ResetStatics();
    }
}

TEST_F(AudioManagerTest, SoundButtonSilencesAndRestoresWithoutStoppingTheMusic) {
    BuildService();
    BuildButton();
    EXPECT_EQ(icon->sprite, "sound_on") << "the icon shows the switch from the first frame";
    // The voice id identifies this one start of the track, so a stop and restart would be noticed
    // even though the clip name stayed the same.
    const th::VoiceId music = backend.Playing().front().id;

    struct Step {
        float volume;
        int32_t stored;
        const char* sprite;
    };
    for (const Step& step : {Step{0.0f, 0, "sound_off"}, Step{1.0f, 1, "sound_on"}}) {
        SCOPED_TRACE(step.sprite);
        sink.Clear();
        button->onClick.Invoke();
        EXPECT_EQ(AudioManager::SoundOn(), step.volume == 1.0f);
        EXPECT_EQ(Stored(), step.stored);
        EXPECT_EQ(icon->sprite, step.sprite);
        EXPECT_EQ(sfxOutput->Volume(), step.volume);
        EXPECT_EQ(bgmOutput->Volume(), step.volume);
        ASSERT_TRUE(backend.IsPlaying(music));
        EXPECT_EQ(backend.Find(music)->volume, step.volume);
        // The click goes out after the switch: unheard when sound went off, heard when it came on.
        const auto* click = LastStart("click");
        ASSERT_NE(click, nullptr);
        EXPECT_TRUE(click->oneShot);
        EXPECT_EQ(click->volume, step.volume);
        EXPECT_TRUE(sink.Has("AudioManager:PlaySFXclick"));
    }
    // The event list has not been cleared since the service was built, so this covers the music's
    // whole life. Its first start passes because it carries the remembered voice id.
    for (const auto& e : backend.Events()) {
        EXPECT_FALSE(e.clip == "theme" &&
                     (e.kind == Kind::Stop || (e.kind == Kind::Start && e.voice != music)))
            << "the music is never stopped or restarted";
    }
}

TEST_F(AudioManagerTest, BindEventTellsEveryListenerAndSkipsThoseOfDestroyedObjects) {
    std::vector<std::string> calls;
    auto note = [&](const char* who) {
        return [&calls, who](bool v) { calls.push_back(std::string(who) + (v ? "1" : "0")); };
    };
    AudioManager::BindEvent(note("a"));
    EXPECT_EQ(calls, std::vector<std::string>{"a0"}) << "the switch is off until first set";

    th::Node* page = scene.CreateNode("Page");
    AudioManager::BindEvent(page, note("b"));
    // The first "a0" is left from the earlier bind; the second bind adds "a0" and "b0", because
    // each bind re-tells the listeners already there.
    EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a0", "b0"})) << "old and new listeners alike";

    calls.clear();
    AudioManager::Switch();
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
    EXPECT_EQ(Stored(), 1);

    calls.clear();
    scene.Destroy(page);
    scene.RunFrames(1);
    AudioManager::SoundOn(false);
    AudioManager::BindEvent(nullptr);
    // One "a0" comes from `SoundOn(false)` and one from the empty bind. "b" is silent in both
    // because its page was destroyed.
    EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a0"})) << "an empty listener only re-tells the others";

    // A listener that binds another while being told: the new one hears the re-telling its binding
    // causes, and every call after, not the call in progress.
    calls.clear();
    bool bound = false;
    AudioManager::BindEvent([&](bool v) {
        if (v && !bound) {
            // Set before the nested bind, since that bind calls this listener again and would
            // otherwise recurse. `SoundOn(true)` gives "a1", then this listener binds "c", whose
            // re-telling gives "a1" and "c1". The outer round does not reach "c", or a second "c1"
            // would follow.
            bound = true;
            AudioManager::BindEvent(note("c"));
        }
    });
    calls.clear();
    AudioManager::SoundOn(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a1", "c1"}));
}

TEST_F(AudioManagerTest, DestroyedButtonsNeitherCrashNorHear) {
    BuildService();
    SoundBtnUI* ui = BuildButton();
    scene.Destroy(&ui->GetNode());
    scene.RunFrames(1);
    BuildButton();
    button->onClick.Invoke();
    // The service started with the switch on, so one click turns it off. The log count of one
    // shows that the destroyed button added no click of its own.
    EXPECT_EQ(icon->sprite, "sound_off");
    EXPECT_EQ(sink.Count("AudioManager:PlaySFXclick"), 1) << "one live button, one click";
}

TEST_F(AudioManagerTest, WithoutItsPlayersTheSwitchStillWorksAndPlayingWarns) {
    // No facade at all.
    AudioManager::SoundOn(false);
    EXPECT_EQ(Stored(), 0);
    AudioManager::PlaySFX(0);
    AudioManager::PlayBgm(0);
    EXPECT_TRUE(sink.Has("AudioManager:PlaySFX: there is no sound-effect player"));
    EXPECT_TRUE(sink.Has("AudioManager:PlayBgm: there is no music player"));

    // A facade whose players are gone.
    BuildService();
    // The facade itself stays alive, so it has to notice that both players it refers to have gone.
    // The log is cleared below so that the earlier warning cannot satisfy the later check.
    scene.Destroy(&sfx->GetNode());
    scene.Destroy(&bgm->GetNode());
    scene.RunFrames(1);
    sink.Clear();
    AudioManager::Switch();
    EXPECT_EQ(Stored(), 1);
    AudioManager::PlaySFX(0);
    EXPECT_TRUE(sink.Has("AudioManager:PlaySFX: there is no sound-effect player"));
    EXPECT_TRUE(backend.Playing().empty());
}

TEST_F(AudioManagerTest, FacadeCallsReachItsPlayersAndTheLastFacadeCreatedWins) {
    BuildService();
    AudioManager::PlaySFX(1);
    AudioManager::PlaySFX(5);
    EXPECT_TRUE(sink.Has("AudioManager:PlaySFXpop"));
    EXPECT_TRUE(sink.Has("SFXManager:PlayClip: there is no sound effect 5 (3 in clip_list)"));
    AudioManager::PlayBgm(0);
    // One entry comes from the start at creation and one from the call above.
    EXPECT_EQ(sink.Count("AudioManager:PlayBgmtheme"), 2);

    // A second facade, wired to a player of its own, takes over the switch's volumes.
    th::AudioOutput* firstSfxOutput = sfxOutput;
    BuildService();
    AudioManager::SoundOn(false);
    EXPECT_EQ(sfxOutput->Volume(), 0.0f);
    // The first output keeps the 1.0 it got at creation: the switch reaches the players of the
    // newest facade and leaves the older service alone.
    EXPECT_EQ(firstSfxOutput->Volume(), 1.0f);
}

}  // namespace
}  // namespace game
