#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace th {

/// A small additive synthesizer that renders notes into a stereo buffer of fixed length.
///
/// Every sound it makes starts and ends at exactly zero under a smooth envelope, so nothing it renders
/// clicks. With `wrap`, sound that runs past the end of the buffer goes on at its start, so a buffer
/// played as a loop has no seam: each note stays continuous across the loop point. Rendering is
/// deterministic (a sine table and a seeded noise generator, no global state). No envelope decays
/// towards zero for ever (each reaches exactly 0 at a known time), so rendering meets no subnormal
/// numbers, and `Normalize` flushes inaudible remainders to 0. Amplitudes add up freely; `Normalize`
/// then sets the peak, so the clip made by `ToClip` never clips.
class ToneSynth {
public:
    /// The loudness of a note over its life (all times in seconds).
    struct Envelope {
        float attack = 0.01f;   ///< raised-cosine rise from 0 to 1; > 0
        float decay = 0.0f;     ///< time constant of the fall from 1 towards `sustain`; 0: no fall
        float sustain = 1.0f;   ///< level the decay falls towards, 0..1
        float release = 0.05f;  ///< raised-cosine fall to exactly 0 after the note's length; > 0
    };

    struct Note {
        double start = 0.0;        ///< s from the start of the buffer
        double length = 0.1;       ///< s from the start to the beginning of the release
        float frequency = 440.0f;  ///< Hz of the fundamental; partials above Nyquist are left out
        float amplitude = 0.1f;    ///< linear peak of the fundamental's envelope
        float pan = 0.0f;          ///< -1 left .. 1 right, equal power
        Envelope envelope;
        std::array<float, 4> partials{1.0f, 0.0f, 0.0f, 0.0f};  ///< amplitudes of harmonics 1..4
        float vibratoRate = 0.0f;                               ///< Hz
        float vibratoDepth = 0.0f;                              ///< fraction of the frequency, e.g. 0.002
    };

    /// `seconds` of stereo silence at `sampleRate` Hz.
    ToneSynth(int32_t sampleRate, double seconds, bool wrap);
    /// The frames of a buffer of `seconds` at `sampleRate` Hz, as the constructor makes it (at least 1).
    static int64_t FramesFor(int32_t sampleRate, double seconds);
    /// The buffer as 16-bit stereo samples, rounded and clamped to full scale.
    std::vector<int16_t> ToPcm() const;

    void AddNote(const Note& note);
    /// White noise from `seed`, low-passed at `cutoffHz` (one pole) and shaped by `envelope` over
    /// `length` seconds plus its release.
    void AddNoise(double start, double length, float amplitude, const Envelope& envelope, float cutoffHz,
                  uint32_t seed);

    /// Largest absolute sample.
    float Peak() const;
    /// Scales every sample so that the peak is `peak` (0..1); silence stays silent.
    void Normalize(float peak);
    /// The buffer as a 16-bit stereo clip.
    std::shared_ptr<const AudioClip> ToClip(std::string name) const;

    int32_t SampleRate() const { return sampleRate_; }
    int64_t FrameCount() const { return frames_; }
    /// Interleaved left, right.
    const std::vector<float>& Samples() const { return samples_; }

private:
    void Mix(int64_t frame, float left, float right);

    int32_t sampleRate_;
    int64_t frames_;
    bool wrap_;
    std::vector<float> samples_;
};

}  // namespace th
