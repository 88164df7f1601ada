#include "engine/audio/ToneSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace th {
namespace {

constexpr int kSineTableBits = 12;
constexpr int kSineTableSize = 1 << kSineTableBits;
// Phases are 32-bit fractions of a turn: they wrap by themselves, and harmonic k's phase is simply
// k times the fundamental's. The top bits index the sine table, the rest interpolate.
constexpr int kPhaseFractionBits = 32 - kSineTableBits;
constexpr float kPhaseFractionScale = 1.0f / static_cast<float>(1u << kPhaseFractionBits);
constexpr double kTurn = 4294967296.0;
// The envelope is exact at the edges of each block and straight in between; 16 frames (0.36 ms at
// 44.1 kHz) is far below what an ear can tell apart, and saves most of the work.
constexpr int kEnvelopeBlock = 16;
// exp() of anything below this is far below a 16-bit step, and stays clear of subnormal numbers.
constexpr double kMinExponent = -40.0;
// Samples smaller than this are inaudible; they are set to 0 so that no subnormal value survives.
constexpr float kFlushBelow = 1e-20f;

const std::array<float, kSineTableSize + 1>& SineTable() {
    static const auto table = [] {
        std::array<float, kSineTableSize + 1> t{};
        for (int i = 0; i <= kSineTableSize; ++i) {
            t[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kSineTableSize));
        }
        return t;
    }();
    return table;
}

// sin(2 pi phase / 2^32).
float Sine(const float* table, uint32_t phase) {
    const uint32_t i = phase >> kPhaseFractionBits;
    const float frac = static_cast<float>(phase & ((1u << kPhaseFractionBits) - 1)) * kPhaseFractionScale;
    return table[i] + (table[i + 1] - table[i]) * frac;
}

// A fraction of a turn (x >= 0) as a 32-bit phase.
uint32_t PhaseOf(double x) {
    return static_cast<uint32_t>(static_cast<uint64_t>(x * kTurn));
}

// The envelope's level `t` seconds after the note's start; exactly 0 from `length + release` on.
double EnvelopeAt(const ToneSynth::Envelope& e, double length, double t) {
    if (t <= 0.0 || t >= length + e.release) {
        return 0.0;
    }
    const double rise = t < e.attack ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / e.attack) : 1.0;
    double body = 1.0;
    if (e.decay > 0.0f) {
        body = e.sustain + (1.0 - e.sustain) * std::exp(std::max(-t / e.decay, kMinExponent));
    }
    const double fall = t <= length ? 1.0 : 0.5 + 0.5 * std::cos(std::numbers::pi * (t - length) / e.release);
    return rise * body * fall;
}

// Equal-power gains (left, right) for pan -1..1.
std::pair<float, float> PanGains(float pan) {
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * std::numbers::pi / 4.0;
    return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

// Small, fast and the same on every machine.
uint32_t XorShift(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

ToneSynth::ToneSynth(int32_t sampleRate, double seconds, bool wrap)
    : sampleRate_(sampleRate),
      frames_(FramesFor(sampleRate, seconds)),
      wrap_(wrap),
      samples_(static_cast<size_t>(frames_) * 2, 0.0f) {}

void ToneSynth::Mix(int64_t frame, float left, float right) {
    if (wrap_) {
        frame = (frame % frames_ + frames_) % frames_;
    } else if (frame < 0 || frame >= frames_) {
        return;
    }
    samples_[2 * frame] += left;
    samples_[2 * frame + 1] += right;
}

void ToneSynth::AddNote(const Note& note) {
    const float* table = SineTable().data();
    const auto [panLeft, panRight] = PanGains(note.pan);
    // Only the partials that sound and stay below Nyquist are rendered.
    std::array<std::pair<uint32_t, float>, 4> partials{};
    size_t partialCount = 0;
    for (size_t k = 0; k < note.partials.size(); ++k) {
        const double harmonic = static_cast<double>(k + 1);
        if (note.partials[k] != 0.0f && note.frequency * harmonic < sampleRate_ / 2.0) {
            partials[partialCount++] = {static_cast<uint32_t>(k + 1), note.partials[k]};
        }
    }
    const int64_t count =
        static_cast<int64_t>(std::ceil((note.length + note.envelope.release) * sampleRate_));
    const double dt = 1.0 / sampleRate_;
    int64_t frame = std::llround(note.start * sampleRate_);
    if (wrap_) {
        frame = (frame % frames_ + frames_) % frames_;
    }
    uint32_t phase = 0;
    for (int64_t block = 0; block < count; block += kEnvelopeBlock) {
        const int64_t blockEnd = std::min(block + kEnvelopeBlock, count);
        const double envStart = note.amplitude * EnvelopeAt(note.envelope, note.length, block * dt);
        const double envEnd = note.amplitude * EnvelopeAt(note.envelope, note.length, blockEnd * dt);
        const double envStep = (envEnd - envStart) / static_cast<double>(blockEnd - block);
        // Vibrato is far slower than a block, so the pitch is set once per block.
        double frequency = note.frequency;
        if (note.vibratoDepth != 0.0f) {
            frequency *= 1.0 + note.vibratoDepth * Sine(table, PhaseOf(note.vibratoRate * block * dt));
        }
        const auto phaseStep = static_cast<uint32_t>(std::llround(frequency * dt * kTurn));
        double env = envStart;
        for (int64_t i = block; i < blockEnd; ++i) {
            float value = 0.0f;
            for (size_t k = 0; k < partialCount; ++k) {
                value += partials[k].second * Sine(table, phase * partials[k].first);
            }
            const float sample = static_cast<float>(env) * value;
            if (frame >= frames_) {
                if (!wrap_) {
                    return;
                }
                frame = 0;
            }
            if (frame >= 0) {
                samples_[2 * frame] += sample * panLeft;
                samples_[2 * frame + 1] += sample * panRight;
            }
            ++frame;
            env += envStep;
            phase += phaseStep;
        }
    }
}

void ToneSynth::AddNoise(double start, double length, float amplitude, const Envelope& envelope,
                         float cutoffHz, uint32_t seed) {
    const auto [panLeft, panRight] = PanGains(0.0f);
    const int64_t first = std::llround(start * sampleRate_);
    const int64_t count = static_cast<int64_t>(std::ceil((length + envelope.release) * sampleRate_));
    const double alpha = 1.0 - std::exp(-2.0 * std::numbers::pi * cutoffHz / sampleRate_);
    uint32_t state = seed != 0 ? seed : 1u;
    double low = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        const double white = XorShift(state) / 2147483648.0 - 1.0;
        low += alpha * (white - low);
        const double env = amplitude * EnvelopeAt(envelope, length, static_cast<double>(i) / sampleRate_);
        const float sample = static_cast<float>(env * low);
        Mix(first + i, sample * panLeft, sample * panRight);
    }
}

float ToneSynth::Peak() const {
    float peak = 0.0f;
    for (float s : samples_) {
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

void ToneSynth::Normalize(float peak) {
    const float current = Peak();
    if (current <= 0.0f) {
        return;
    }
    const float gain = std::clamp(peak, 0.0f, 1.0f) / current;
    for (float& s : samples_) {
        s *= gain;
        if (std::abs(s) < kFlushBelow) {
            s = 0.0f;
        }
    }
}

int64_t ToneSynth::FramesFor(int32_t sampleRate, double seconds) {
    return std::max<int64_t>(1, std::llround(seconds * sampleRate));
}

std::vector<int16_t> ToneSynth::ToPcm() const {
    std::vector<int16_t> pcm(samples_.size());
    for (size_t i = 0; i < samples_.size(); ++i) {
        const float s = std::clamp(samples_[i], -1.0f, 1.0f);
        pcm[i] = static_cast<int16_t>(std::lround(s * 32767.0f));
    }
    return pcm;
}

std::shared_ptr<const AudioClip> ToneSynth::ToClip(std::string name) const {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate_, 2, ToPcm());
}

}  // namespace th
