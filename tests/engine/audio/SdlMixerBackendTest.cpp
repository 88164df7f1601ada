/*
 * Runs SdlMixerBackend on SDL's dummy audio driver, and on a driver name that cannot be opened, to
 * check voice lifetimes, the limit on looping voices and the silent fallback. Each test picks the
 * driver first and then builds the backend, which opens the device in its constructor. With the
 * dummy device voices end as real time passes, so the test waits for them; without a device they
 * end through Advance().
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/SdlMixerBackend.h"
#include "engine/platform/Log.h"

namespace th {
namespace {

std::shared_ptr<const AudioClip> Clip(std::string name, double seconds) {
    return std::make_shared<const AudioClip>(std::move(name), 22050, 1,
                                             std::vector<int16_t>(static_cast<size_t>(seconds * 22050), 100));
}

/// Build machines have no sound card: these tests open SDL's "dummy" device, which consumes sound in
/// real time without playing it, or a driver that does not exist.
class SdlMixerBackendTest : public ::testing::Test {
protected:
    // Must be called before the backend is built, because SDL looks at this variable when audio is
    // opened. The 1 overwrites a value that is already set.
    void UseDriver(const char* driver) { SDL_setenv("SDL_AUDIODRIVER", driver, 1); }
    void TearDown() override { SDL_setenv("SDL_AUDIODRIVER", "", 1); }
};

TEST_F(SdlMixerBackendTest, OneShotsEndWhileLoopsPlayOnUntilStopped) {
    UseDriver("dummy");
    SdlMixerBackend backend;
    ASSERT_TRUE(backend.IsOpen());
    const auto shot = Clip("click", 0.05);
    const VoiceId loop = backend.Start({Clip("theme", 0.1), 0.5f, true, false});
    const VoiceId first = backend.Start({shot, 1.0f, false, true});
    const VoiceId second = backend.Start({shot, 1.0f, false, true});
    ASSERT_NE(loop, 0u);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, first) << "the same clip twice is two voices";
    EXPECT_TRUE(backend.IsPlaying(first));
    EXPECT_TRUE(backend.IsPlaying(second));

    // How soon the device finishes a clip varies with the machine, so the test polls every 10 ms
    // instead of sleeping for a fixed time. The 3 s limit turns a voice that never ends into a
    // failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while ((backend.IsPlaying(first) || backend.IsPlaying(second)) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(backend.IsPlaying(first));
    EXPECT_FALSE(backend.IsPlaying(second));
    EXPECT_TRUE(backend.IsPlaying(loop)) << "well past the loop's 0.1 s, it goes on";

    backend.SetVolume(loop, 0.0f);
    EXPECT_TRUE(backend.IsPlaying(loop));
    backend.Stop(loop);
    EXPECT_FALSE(backend.IsPlaying(loop));
    // Stopping a voice that has already ended is allowed, and an id that was never given out
    // simply counts as not playing.
    backend.Stop(first);
    EXPECT_FALSE(backend.IsPlaying(12345));
}

TEST_F(SdlMixerBackendTest, BusyLoopChannelsDropFurtherLoopsButNotOneShots) {
    UseDriver("dummy");
    MemoryLogSink sink;
    SdlMixerBackend backend;
    ASSERT_TRUE(backend.IsOpen());
    const auto music = Clip("theme", 0.1);
    // Takes up every looping channel. The next loop is refused with id 0 and a log line, while a
    // one-shot still gets a voice because loops cannot use up the channels it needs.
    for (int i = 0; i < SdlMixerBackend::kLoopChannels; ++i) {
        ASSERT_NE(backend.Start({music, 1.0f, true, false}), 0u);
    }
    EXPECT_EQ(backend.Start({music, 1.0f, true, false}), 0u);
    EXPECT_TRUE(sink.Has("Audio: every looping channel is busy; 'theme' was dropped"));
    EXPECT_NE(backend.Start({Clip("click", 0.05), 1.0f, false, true}), 0u);
}

TEST_F(SdlMixerBackendTest, WithoutADeviceItWarnsAndPlaysSilently) {
    UseDriver("no-such-driver");
    // Created before the backend so that it catches the warning logged while the device is being
    // opened.
    MemoryLogSink sink;
    SdlMixerBackend backend;
    EXPECT_FALSE(backend.IsOpen());
    EXPECT_TRUE(sink.HasPart("playing silently"));
    const VoiceId shot = backend.Start({Clip("click", 0.05), 1.0f, false, true});
    const VoiceId loop = backend.Start({Clip("theme", 0.1), 1.0f, true, false});
    ASSERT_NE(shot, 0u);
    EXPECT_TRUE(backend.IsPlaying(shot));
    // No device is consuming sound, so the clock moves by this call: 0.2 s ends the 0.05 s shot,
    // and the loop goes on past its own 0.1 s.
    backend.Advance(0.2);
    EXPECT_FALSE(backend.IsPlaying(shot));
    EXPECT_TRUE(backend.IsPlaying(loop));
    backend.Stop(loop);
    EXPECT_FALSE(backend.IsPlaying(loop));
}

}  // namespace
}  // namespace th
