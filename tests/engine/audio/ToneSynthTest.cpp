#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/ToneSynth.h"

namespace th {
namespace {

constexpr int32_t kRate = 8000;

ToneSynth::Note Tone(double start, double length) {
    ToneSynth::Note n;
    n.start = start;
    n.length = length;
    n.frequency = 440.0f;
    n.amplitude = 0.5f;
    n.envelope = {0.01f, 0.05f, 0.5f, 0.02f};
    n.partials = {1.0f, 0.5f, 0.25f, 0.0f};
    return n;
}

float Left(const ToneSynth& s, int64_t frame) {
    return s.Samples()[2 * frame];
}

// The largest change from one frame to the next, over the whole buffer and, when `acrossEnd`, also
// from the last frame back to the first.
float LargestStep(const ToneSynth& s, bool acrossEnd) {
    float largest = 0.0f;
    const int64_t n = s.FrameCount();
    for (int64_t i = 0; i + 1 < n; ++i) {
        largest = std::max(largest, std::abs(Left(s, i + 1) - Left(s, i)));
    }
    if (acrossEnd) {
        largest = std::max(largest, std::abs(Left(s, 0) - Left(s, n - 1)));
    }
    return largest;
}

TEST(ToneSynthTest, NotesRiseFromAndFallToExactSilence) {
    ToneSynth synth(kRate, 1.0, false);
    synth.AddNote(Tone(0.25, 0.3));
    const int64_t first = static_cast<int64_t>(0.25 * kRate);
    const int64_t end = static_cast<int64_t>((0.25 + 0.3 + 0.02) * kRate);
    for (int64_t i = 0; i < synth.FrameCount(); ++i) {
        if (i <= first || i >= end) {
            ASSERT_EQ(Left(synth, i), 0.0f) << "frame " << i;
        }
    }
    // Just inside both edges the note is still near silence: no step at either end.
    EXPECT_LT(std::abs(Left(synth, first + 1)), 0.01f);
    EXPECT_LT(std::abs(Left(synth, end - 1)), 0.01f);
    EXPECT_GT(synth.Peak(), 0.3f);
}

TEST(ToneSynthTest, WrappedBufferCarriesNotesOverTheLoopPoint) {
    // A note that starts 0.1 s before the end: a wrapped buffer hears the rest at its start, a plain
    // one cuts it off.
    ToneSynth wrapped(kRate, 0.5, true);
    ToneSynth plain(kRate, 0.5, false);
    wrapped.AddNote(Tone(0.4, 0.2));
    plain.AddNote(Tone(0.4, 0.2));

    const int64_t inside = static_cast<int64_t>(0.05 * kRate);
    EXPECT_NE(Left(wrapped, inside), 0.0f);
    EXPECT_EQ(Left(plain, inside), 0.0f);
    EXPECT_LE(LargestStep(wrapped, true), LargestStep(wrapped, false) * 1.0001f)
        << "the loop point is no rougher than the sound itself";
}

TEST(ToneSynthTest, NormalizeSetsThePeakAndLeavesNoSubnormalSamples) {
    ToneSynth synth(kRate, 1.0, false);
    for (int i = 0; i < 4; ++i) {
        synth.AddNote(Tone(0.1 * i, 0.3));
    }
    auto noise = ToneSynth::Envelope{0.001f, 0.01f, 0.0f, 0.01f};
    synth.AddNoise(0.6, 0.05, 0.3f, noise, 2000.0f, 7u);
    ASSERT_GT(synth.Peak(), 1.0f) << "the fixture overlaps notes until they would clip";
    synth.Normalize(0.8f);
    EXPECT_FLOAT_EQ(synth.Peak(), 0.8f);
    for (float s : synth.Samples()) {
        ASSERT_NE(std::fpclassify(s), FP_SUBNORMAL);
    }
    const auto clip = synth.ToClip("stack");
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), kRate);
    EXPECT_EQ(clip->FrameCount(), synth.FrameCount());
    int peak = 0;
    for (int16_t s : clip->Samples()) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_EQ(peak, static_cast<int>(std::lround(0.8 * 32767)));

    ToneSynth silent(kRate, 0.1, false);
    silent.Normalize(0.5f);
    EXPECT_EQ(silent.Peak(), 0.0f);
}

}  // namespace
}  // namespace th
