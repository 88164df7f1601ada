/*
 * Checks that a clip built from a maker function knows its length before any samples exist, runs
 * the maker once, and ends up with the declared number of samples whatever the maker returns. The
 * log sinks are created before the samples are first asked for, because that request is what runs
 * the maker and logs a wrong length.
 */
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include "engine/audio/BuiltinAudioClips.h"
#include "engine/platform/Log.h"

namespace th {
namespace {

TEST(AudioClipTest, ALazyClipKnowsItsLengthAndMakesItsSamplesOnceOnFirstUse) {
    int made = 0;
    const AudioClip clip("lazy", 8000, 2, 4000, [&made] {
        ++made;
        return std::vector<int16_t>(8000, 7);
    });
    EXPECT_EQ(clip.FrameCount(), 4000);
    EXPECT_DOUBLE_EQ(clip.Length(), 0.5);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(clip.Samples().size(), 8000u);
    EXPECT_EQ(clip.Samples()[7999], 7);
    EXPECT_EQ(made, 1);
}

TEST(AudioClipTest, AMakerOfTheWrongLengthIsLoggedAndItsResultFitted) {
    struct Case {
        size_t made;
    };
    for (const Case c : {Case{10}, Case{1000}}) {
        MemoryLogSink log;
        const AudioClip clip("short", 8000, 1, 100, [&c] { return std::vector<int16_t>(c.made, 3); });
        ASSERT_EQ(clip.Samples().size(), 100u) << c.made;
        // Ten made samples are filled up with zeros to 100, so the last one reads 0; of 1000 made
        // samples the first 100 are kept, so it reads 3.
        EXPECT_EQ(clip.Samples()[99], c.made < 100 ? 0 : 3) << c.made;
        ASSERT_EQ(log.Entries().size(), 1u) << c.made;
        EXPECT_NE(log.Entries()[0].text.find("'short'"), std::string::npos);
    }
}

TEST(AudioClipTest, TheThemesDeclaredLengthIsTheLengthItSynthesizes) {
    const std::shared_ptr<const AudioClip> theme = MakeThemeClip();
    EXPECT_DOUBLE_EQ(theme->Length(), 32.0);
    MemoryLogSink log;
    EXPECT_EQ(theme->Samples().size(), static_cast<size_t>(theme->FrameCount()) * 2);
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
}  // namespace th
