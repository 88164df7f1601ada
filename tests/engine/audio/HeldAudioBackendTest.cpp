/*
 * Exercises HeldAudioBackend, a wrapper that keeps voice requests back from a real backend until
 * Release() and then starts them there in the order they came. Callers use the wrapper's ids
 * throughout: before the release a change alters the waiting request, afterwards it reaches the
 * voice on the device. A SilentAudioBackend plays the device, so each test can see exactly what
 * was let through and when. An optional predicate chooses which requests wait.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/HeldAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"

namespace th {
namespace {

/// A silent clip of `seconds` (mono, 1 kHz).
std::shared_ptr<const AudioClip> Clip(std::string name, double seconds) {
    return std::make_shared<const AudioClip>(std::move(name), 1000, 1,
                                             std::vector<int16_t>(static_cast<size_t>(seconds * 1000)));
}

TEST(HeldAudioBackendTest, HeldVoicesWaitTakeChangesAndStartInOrderOnRelease) {
    // The device is declared first so that it outlives the wrapper, which passes voices on to it.
    SilentAudioBackend device;
    HeldAudioBackend held(device);
    const VoiceId music = held.Start({Clip("music", 10.0), 0.5f, true, false});
    const VoiceId click = held.Start({Clip("click", 0.1), 1.0f, false, true});
    const VoiceId dropped = held.Start({Clip("dropped", 1.0), 1.0f, false, false});
    // The ids are nonzero and distinct although the device has not been called yet, so the wrapper
    // has to give out its own and match them to the device's later.
    EXPECT_NE(music, 0u);
    EXPECT_NE(click, music);
    EXPECT_TRUE(device.Events().empty());
    EXPECT_TRUE(held.IsPlaying(music) && held.IsPlaying(click) && held.IsPlaying(dropped));

    // These calls change requests that are still waiting: music will start at 0.25 instead of 0.5,
    // and the stopped voice will never reach the device, which leaves two of the three.
    held.SetVolume(music, 0.25f);
    held.Stop(dropped);
    EXPECT_FALSE(held.IsPlaying(dropped));
    held.Release();
    EXPECT_FALSE(held.IsHeld());
    ASSERT_EQ(device.Playing().size(), 2u);
    EXPECT_EQ(device.Playing()[0].clip->Name(), "music");
    EXPECT_FLOAT_EQ(device.Playing()[0].volume, 0.25f);
    EXPECT_TRUE(device.Playing()[0].loop);
    EXPECT_EQ(device.Playing()[1].clip->Name(), "click");

    // The ids handed out while held now reach the voices on the device.
    held.Advance(0.2);
    EXPECT_FALSE(held.IsPlaying(click));  // ran to its end on the device's clock
    EXPECT_TRUE(held.IsPlaying(music));
    held.SetVolume(music, 0.75f);
    EXPECT_FLOAT_EQ(device.Playing()[0].volume, 0.75f);
    held.Stop(music);
    EXPECT_TRUE(device.Playing().empty());
    EXPECT_FALSE(held.IsPlaying(music));
    held.Release();  // a second release starts nothing again
    EXPECT_TRUE(device.Playing().empty());
}

TEST(HeldAudioBackendTest, ReleasedItPassesVoicesOnAndIgnoresIdsItNeverGave) {
    SilentAudioBackend device;
    HeldAudioBackend held(device);
    held.Release();
    const VoiceId a = held.Start({Clip("a", 0.5), 1.0f, false, false});
    const VoiceId b = held.Start({Clip("b", 5.0), 1.0f, false, false});
    ASSERT_EQ(device.Playing().size(), 2u);
    EXPECT_TRUE(held.IsPlaying(a) && held.IsPlaying(b));
    EXPECT_EQ(held.Start({nullptr, 1.0f, false, false}), 0u);  // the device refused: nothing to track
    // One second outlasts the 0.5 s clip but not the 5 s one, so the end of a voice on the device
    // shows through the wrapper's id for it.
    held.Advance(1.0);
    EXPECT_FALSE(held.IsPlaying(a));
    EXPECT_TRUE(held.IsPlaying(b));
    // Neither 0, the id of a refused request, nor 999 belongs to a voice here. Setting their
    // volume to 0 must not touch the one still playing, whose volume is checked below.
    for (const VoiceId unknown : {VoiceId{0}, VoiceId{999}}) {
        held.Stop(unknown);
        held.SetVolume(unknown, 0.0f);
        EXPECT_FALSE(held.IsPlaying(unknown));
    }
    EXPECT_EQ(device.Playing().size(), 1u);
    EXPECT_FLOAT_EQ(device.Playing()[0].volume, 1.0f);
}

TEST(HeldAudioBackendTest, AChoosyHolderLetsTheOthersThroughAtOnce) {
    SilentAudioBackend device;
    // True means the request waits; without a predicate, as in the tests above, every request
    // does. This one reads the clip's name, so it must not be handed a request without a clip.
    HeldAudioBackend held(device, [](const VoiceRequest& r) { return r.clip->Name() == "music"; });
    const VoiceId music = held.Start({Clip("music", 10.0), 1.0f, true, false});
    const VoiceId click = held.Start({Clip("click", 0.1), 1.0f, false, true});
    ASSERT_EQ(device.Playing().size(), 1u);
    EXPECT_EQ(device.Playing()[0].clip->Name(), "click");
    EXPECT_TRUE(held.IsPlaying(music) && held.IsPlaying(click));
    // A voice that was let through can be stopped by its wrapper id while others are still held.
    held.Stop(click);
    EXPECT_TRUE(device.Playing().empty());
    held.Release();
    ASSERT_EQ(device.Playing().size(), 1u);
    EXPECT_EQ(device.Playing()[0].clip->Name(), "music");
    held.Stop(music);
    EXPECT_TRUE(device.Playing().empty());
}

}  // namespace
}  // namespace th
