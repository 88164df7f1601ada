/*
 * Measures the built-in click and theme as sound: the helpers turn 16-bit samples into fractions
 * of full scale, and the tests set bounds on length, peak, loudness and the join where the theme
 * loops. The remaining tests compare samples exactly, to show that making a clip twice gives the
 * same data and that rendering the theme's score through ToneSynth gives the theme itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/audio/AudioClipRegistry.h"
#include "engine/audio/BuiltinAudioClips.h"

namespace th {
namespace {

constexpr double kFullScale = 32767.0;

// Samples are interleaved by channel, so frame 3, channel 1 of a stereo clip is at index 3 * 2 + 1
// = 7.
double Sample(const AudioClip& clip, int64_t frame, int channel) {
    return clip.Samples()[static_cast<size_t>(frame * clip.Channels() + channel)] / kFullScale;
}

// Root mean square over frames [from, to) of every channel, as a fraction of full scale.
double Rms(const AudioClip& clip, int64_t from, int64_t to) {
    // The range must hold at least one frame, since the sum is divided by the number of samples in
    // it.
    double sum = 0.0;
    for (int64_t i = from; i < to; ++i) {
        for (int c = 0; c < clip.Channels(); ++c) {
            sum += Sample(clip, i, c) * Sample(clip, i, c);
        }
    }
    return std::sqrt(sum / static_cast<double>((to - from) * clip.Channels()));
}

double Peak(const AudioClip& clip) {
    int peak = 0;
    for (int16_t s : clip.Samples()) {
        // Taken as an int, -32768 has the absolute value 32768, which int16_t cannot hold; such a
        // sample gives a peak slightly above 1.
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak / kFullScale;
}

TEST(BuiltinAudioClipsTest, ClickIsShortSoftAndDiesAway) {
    const auto click = AudioClipRegistry::Find("click");
    ASSERT_NE(click, nullptr);
    EXPECT_NEAR(click->Length(), 0.040, 0.002);
    EXPECT_LT(Peak(*click), 0.7) << "soft, and far from clipping";
    EXPECT_GT(Peak(*click), 0.2);
    const int64_t n = click->FrameCount();
    for (int c = 0; c < click->Channels(); ++c) {
        EXPECT_EQ(Sample(*click, 0, c), 0.0) << "starts without a pop";
        EXPECT_EQ(Sample(*click, n - 1, c), 0.0) << "ends without a pop";
    }
    const int64_t quarter = n / 4;
    // The second half of the click must have less than a twentieth of the level of its first
    // quarter.
    EXPECT_LT(Rms(*click, n - 2 * quarter, n), 0.05 * Rms(*click, 0, quarter)) << "a fast decay";
}

TEST(BuiltinAudioClipsTest, ThemeLoopsWithoutASeamAtAModerateLevel) {
    const auto theme = AudioClipRegistry::Find("theme");
    ASSERT_NE(theme, nullptr);
    EXPECT_GE(theme->Length(), 16.0);
    EXPECT_LE(theme->Length(), 32.0);
    EXPECT_EQ(theme->Channels(), 2);
    EXPECT_EQ(theme->SampleRate(), 22050);

    const double peak = Peak(*theme);
    EXPECT_LT(peak, 0.9);
    EXPECT_GT(peak, 0.3);
    const int64_t n = theme->FrameCount();
    const double rms = Rms(*theme, 0, n);
    EXPECT_GT(rms, 0.03);
    EXPECT_LT(rms, 0.25);

    // No silent stretch anywhere: every tenth of a second carries sound.
    const int64_t window = theme->SampleRate() / 10;
    // At 22050 Hz a window is 2205 frames. A remainder shorter than a window at the end is not
    // measured here.
    for (int64_t w = 0; w + window <= n; w += window) {
        ASSERT_GT(Rms(*theme, w, w + window), 0.01)
            << "silence at " << double(w) / theme->SampleRate() << " s";
    }

    // The step from the last frame to the first is no larger than the steps the music itself makes.
    std::vector<double> steps;
    double seam = 0.0;
    for (int c = 0; c < 2; ++c) {
        // Steps are taken within one channel at a time, so a difference between left and right is
        // never counted as a step.
        for (int64_t i = 0; i + 1 < n; ++i) {
            steps.push_back(std::abs(Sample(*theme, i + 1, c) - Sample(*theme, i, c)));
        }
        seam = std::max(seam, std::abs(Sample(*theme, 0, c) - Sample(*theme, n - 1, c)));
    }
    // Puts the step that 99.9% of the steps do not exceed in its sorted place without sorting the
    // rest; with 1000 steps that is index 999. Measuring the seam against this value and not the
    // largest step keeps a few sharp attacks from loosening the limit.
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
    EXPECT_LE(seam, steps[steps.size() * 999 / 1000]);
    // Nor does the level jump there.
    const int64_t tenth = theme->SampleRate() / 20;
    // Compares 22050 / 20 = 1102 frames, a twentieth of a second, on each side of the loop point.
    const double before = Rms(*theme, n - tenth, n);
    const double after = Rms(*theme, 0, tenth);
    EXPECT_LT(std::max(before, after) / std::min(before, after), 1.5);
}

TEST(BuiltinAudioClipsTest, ClipsAreTheSameEveryTimeTheyAreMade) {
    EXPECT_EQ(MakeClickClip()->Samples(), AudioClipRegistry::Find("click")->Samples());
    EXPECT_EQ(MakeThemeClip()->Samples(), AudioClipRegistry::Find("theme")->Samples());
}

TEST(BuiltinAudioClipsTest, TheThemesScoreRenderedNoteByNoteIsTheTheme) {
    const ThemeScore score = MakeThemeScore();
    const std::shared_ptr<const AudioClip> theme = MakeThemeClip();
    EXPECT_EQ(score.sampleRate, theme->SampleRate());
    ToneSynth synth(score.sampleRate, score.seconds, true);
    for (const ToneSynth::Note& note : score.notes) {
        synth.AddNote(note);
    }
    // Scaling comes after the last note because the peak depends on how all the notes add up. The
    // samples are compared exactly, so rate, length and peak must all come from the score.
    synth.Normalize(score.peak);
    EXPECT_EQ(synth.ToPcm(), theme->Samples());
}

}  // namespace
}  // namespace th
