/*
 * Tests `BGMManager` and `SFXManager` directly, without the `AudioManager` facade or any stored
 * setting. `MakePlayer` builds a player that wakes with its clips in place, and `Sounding` turns
 * the backend's current voices into short strings to compare. Events recorded by the backend show
 * what started or stopped, while the log shows which clip was announced or why nothing played.
 * Music starts by itself when its player wakes; effects sound only when a test asks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioServices.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "game/services/BGMManager.h"
#include "game/services/SFXManager.h"

namespace game {
namespace {

using Kind = th::SilentAudioBackend::EventKind;

// The length is cut to whole samples at 1000 per second: 0.3 s gives 300 zero samples.
std::shared_ptr<const th::AudioClip> Clip(std::string name, double seconds) {
    return std::make_shared<const th::AudioClip>(std::move(name), 1000, 1,
                                                 std::vector<int16_t>(static_cast<size_t>(seconds * 1000)));
}

// `backend` and `sink` are declared before `scene`, so the scene and its players are destroyed
// first. `TearDown` has already detached the backend by then.
class AudioPlayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        th::AudioServices::SetBackend(&backend);
        scene.MakeActive();
    }
    void TearDown() override { th::AudioServices::SetBackend(nullptr); }

    /// Where the player's node carries its output, if anywhere.
    enum class Output { Before, After, None };

    /// A player of class P on a new node, its clips set before it wakes.
    template <class P>
    P* MakePlayer(std::vector<std::shared_ptr<const th::AudioClip>> clips, Output output = Output::Before) {
        // The player stays asleep until `EndBuild`, which is why the clips can still be set after
        // `AddComponent`. For music, track zero is already playing when this returns.
        scene.BeginBuild();
        th::Node* node = scene.CreateNode("Player");
        if (output == Output::Before) {
            node->AddComponent<th::AudioOutput>();
        }
        P* player = node->AddComponent<P>();
        if (output == Output::After) {
            node->AddComponent<th::AudioOutput>();
        }
        // The two classes name their lists differently, so the choice must be made at compile
        // time; a plain `if` would not compile for either class. A further player type would fall
        // into the music branch.
        if constexpr (std::is_same_v<P, SFXManager>) {
            player->clip_list = std::move(clips);
        } else {
            player->bgm_clip_list = std::move(clips);
        }
        scene.EndBuild(node);
        return player;
    }

    // Lists voices as the backend orders them, with new ones at the end, so a looping theme
    // followed by one effect reads "theme loop", "click once".
    std::vector<std::string> Sounding() const {
        std::vector<std::string> names;
        for (const auto& v : backend.Playing()) {
            names.push_back(v.clip->Name() + (v.loop ? " loop" : "") + (v.oneShot ? " once" : ""));
        }
        return names;
    }

    th::SilentAudioBackend backend;
    th::MemoryLogSink sink;
    th::Scene scene;
    const std::shared_ptr<const th::AudioClip> click = Clip("click", 0.04);
    const std::shared_ptr<const th::AudioClip> pop = Clip("pop", 0.1);
    const std::shared_ptr<const th::AudioClip> chime = Clip("chime", 0.3);
    const std::shared_ptr<const th::AudioClip> theme = Clip("theme", 2.0);
    const std::shared_ptr<const th::AudioClip> night = Clip("night", 3.0);
};

TEST_F(AudioPlayersTest, MusicPlayerStartsTrackZeroOnceWhereverItsOutputIsListed) {
    for (Output where : {Output::Before, Output::After}) {
        SCOPED_TRACE(where == Output::Before ? "output first" : "output second");
        BGMManager* music = MakePlayer<BGMManager>({theme, night}, where);
        EXPECT_EQ(Sounding(), std::vector<std::string>{"theme loop"});
        // Exactly one event rules out a double start, for example from both the output's
        // `playOnAwake` and the player's own call. The events are cleared at the end of each pass
        // to keep this count per pass.
        ASSERT_EQ(backend.Events().size(), 1u);
        EXPECT_EQ(sink.Count("AudioManager:PlayBgmtheme"), 1);

        scene.Destroy(&music->GetNode());
        scene.RunFrames(1);
        backend.ClearEvents();
        sink.Clear();
    }
}

TEST_F(AudioPlayersTest, MusicPlayerStartsTrackZeroLoopingAndKeepsItLooping) {
    BGMManager* music = MakePlayer<BGMManager>({theme, night});
    EXPECT_EQ(music->type, AudioType::BGM);
    ASSERT_TRUE(music->audiosource);
    EXPECT_TRUE(music->audiosource->loop);
    EXPECT_TRUE(music->audiosource->playOnAwake);
    EXPECT_EQ(Sounding(), std::vector<std::string>{"theme loop"});
    EXPECT_EQ(sink.Count("AudioManager:PlayBgmtheme"), 1);

    // Five seconds is two and a half lengths of the theme, so a track that did not loop would have
    // ended.
    scene.RunSeconds(5.0);
    EXPECT_TRUE(music->audiosource->IsPlaying()) << "well past the 2 s track";
    EXPECT_EQ(backend.Events().size(), 1u) << "one start and nothing since: no restart, no end";

    SFXManager* effects = MakePlayer<SFXManager>({click});
    EXPECT_EQ(effects->type, AudioType::SFX);
    EXPECT_FALSE(effects->audiosource->loop);
    EXPECT_FALSE(effects->audiosource->playOnAwake);
}

TEST_F(AudioPlayersTest, SoundEffectsOverlapAndANewTrackReplacesTheRunningOne) {
    BGMManager* music = MakePlayer<BGMManager>({theme, night});
    SFXManager* effects = MakePlayer<SFXManager>({click, pop, chime});
    effects->PlayClip(0);
    effects->PlayClip(0);
    effects->PlayClip(2);
    // No frames run in this test, so no game time passes and even the 0.04 s clicks are still
    // sounding. Playing the same clip twice gives two voices instead of cutting off the first.
    EXPECT_EQ(Sounding(), (std::vector<std::string>{"theme loop", "click once", "click once", "chime once"}));
    for (const auto& v : backend.Playing()) {
        EXPECT_EQ(v.volume, 1.0f) << v.clip->Name();
    }
    EXPECT_EQ(sink.Count("AudioManager:PlaySFXclick"), 2);
    EXPECT_EQ(sink.Count("AudioManager:PlaySFXchime"), 1);

    music->PlayBgm(1);
    // The theme is gone and the new track stands last, while the three effects are untouched. The
    // repeat below must keep the total at four, so it replaces the running track and does not add
    // a second copy.
    EXPECT_EQ(Sounding(), (std::vector<std::string>{"click once", "click once", "chime once", "night loop"}));
    EXPECT_EQ(music->audiosource->clip, night);
    EXPECT_TRUE(sink.Has("AudioManager:PlayBgmnight"));
    music->PlayBgm(1);
    EXPECT_EQ(Sounding().back(), "night loop") << "the same track again starts over, once";
    EXPECT_EQ(Sounding().size(), 4u);
}

TEST_F(AudioPlayersTest, NumbersOutsideTheListsPlayNothingAndAreLoggedAsErrors) {
    BGMManager* music = MakePlayer<BGMManager>({theme, night});
    SFXManager* effects = MakePlayer<SFXManager>({click, pop, chime});
    SFXManager* none = MakePlayer<SFXManager>({});
    // Drops the theme's start event and its "AudioManager:PlayBgm" log line, which would otherwise
    // break the checks for no events and no playback messages.
    backend.ClearEvents();
    sink.Clear();

    // 3 is the first number past the effects list, whose valid range is 0 to 2. The two `int32_t`
    // extremes catch range checks that overflow or treat a negative as a large index.
    const int32_t numbers[] = {3, 5, -1, std::numeric_limits<int32_t>::max(),
                               std::numeric_limits<int32_t>::min()};
    for (int32_t index : numbers) {
        SCOPED_TRACE(index);
        sink.Clear();
        effects->PlayClip(index);
        EXPECT_TRUE(sink.Has("SFXManager:PlayClip: there is no sound effect " + std::to_string(index) +
                             " (3 in clip_list)"));
        // Checked before the music call, which logs an entry of its own and would become the last
        // one.
        EXPECT_EQ(sink.Entries().back().level, th::LogLevel::Error);
        music->PlayBgm(index);
        EXPECT_TRUE(sink.Has("BGMManager:PlayBgm: there is no track " + std::to_string(index) +
                             " (2 in bgm_clip_list)"));
        EXPECT_FALSE(sink.HasPart("AudioManager:Play"));
    }
    none->PlayClip(0);
    EXPECT_TRUE(sink.Has("SFXManager:PlayClip: there is no sound effect 0 (0 in clip_list)"));
    EXPECT_TRUE(backend.Events().empty()) << "nothing started or stopped";
    EXPECT_EQ(Sounding(), std::vector<std::string>{"theme loop"});
}

TEST_F(AudioPlayersTest, StaticCallsReachTheFirstLivePlayerOfItsClass) {
    // `SetUp` does not reset the players' instances, so one left by an earlier test's scene must
    // also count as no player.
    SFXManager::Play(0);
    BGMManager::PlayBgmClip(0);
    EXPECT_TRUE(backend.Events().empty()) << "no player yet: nothing happens";

    SFXManager* first = MakePlayer<SFXManager>({click});
    SFXManager* second = MakePlayer<SFXManager>({pop});
    EXPECT_EQ(SFXManager::Instance(), first);
    SFXManager::Play(0);
    EXPECT_EQ(Sounding(), std::vector<std::string>{"click once"});

    scene.Destroy(&first->GetNode());
    scene.RunFrames(1);
    // `second` is still alive but is not promoted: it woke while `first` held the place. The place
    // stays empty until the next player wakes, which is why `third` gets it.
    EXPECT_EQ(SFXManager::Instance(), nullptr) << "a destroyed player is not reached";
    SFXManager::Play(0);
    // Shows two things: the click of the destroyed player no longer sounds, and the static call
    // started nothing new.
    EXPECT_TRUE(backend.Playing().empty());
    SFXManager* third = MakePlayer<SFXManager>({chime});
    EXPECT_EQ(SFXManager::Instance(), third);
    EXPECT_NE(SFXManager::Instance(), second);

    BGMManager* music = MakePlayer<BGMManager>({theme, night});
    EXPECT_EQ(BGMManager::Instance(), music) << "each player class has its own instance";
    BGMManager::PlayBgmClip(1);
    EXPECT_EQ(Sounding().back(), "night loop");
}

TEST_F(AudioPlayersTest, PlayerWithoutAnOutputSaysSoAndPlaysNothing) {
    SFXManager* effects = MakePlayer<SFXManager>({click}, Output::None);
    // Logged as the player wakes, before any clip is asked for. The calls below use the valid
    // number 0, so the missing output alone keeps them silent.
    EXPECT_TRUE(sink.Has("SoundManagerBase: 'Player' has no AudioOutput; its player plays nothing"));
    effects->PlayClip(0);
    BGMManager* music = MakePlayer<BGMManager>({theme}, Output::None);
    music->PlayBgm(0);
    EXPECT_TRUE(backend.Events().empty());
}

}  // namespace
}  // namespace game
