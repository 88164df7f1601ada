#include "engine/audio/BuiltinAudioClips.h"

#include <array>
#include <cmath>

#include "engine/audio/ToneSynth.h"

namespace th {
namespace {

constexpr int32_t kClickRate = 44100;
// The theme holds nothing above 5 kHz, so half the rate loses nothing audible and halves the work of
// making it at start.
constexpr int32_t kThemeRate = 22050;
// Half of full scale: clearly audible over the game, well away from clipping.
constexpr float kPeak = 0.5f;

float MidiToHz(int note) {
    return static_cast<float>(440.0 * std::pow(2.0, (note - 69) / 12.0));
}

// ---- The theme: 60 beats a minute, eight bars of four beats, one chord every two bars. ----

constexpr double kBeat = 1.0;  // s
constexpr int kBeats = 32;
constexpr int kBeatsPerChord = 8;

struct Chord {
    std::array<int, 4> pad;  // MIDI notes, low to high; every chord keeps E4 on top
    int bass;                // MIDI root
};
// Cmaj7, Am7, Fmaj7, G6: the top voice holds still and the others move by a step at most.
constexpr std::array<Chord, 4> kChords{{
    {{52, 55, 59, 64}, 48},
    {{55, 57, 60, 64}, 45},
    {{53, 57, 60, 64}, 41},
    {{55, 59, 62, 64}, 43},
}};

struct MelodyNote {
    double beat;
    int note;
    double beats;
};
// C major pentatonic with chord tones; each two-bar phrase ends on a long note, the last one on D,
// which resolves to the E that opens the loop again.
constexpr std::array<MelodyNote, 25> kMelody{{
    {0.0, 76, 1.5},  {1.5, 74, 0.5},  {2.0, 72, 1.0},  {3.0, 67, 1.0},  {4.0, 76, 2.0},
    {6.0, 74, 2.0},  {8.0, 72, 1.0},  {9.0, 76, 1.0},  {10.0, 81, 1.5}, {11.5, 79, 0.5},
    {12.0, 76, 3.0}, {16.0, 81, 1.5}, {17.5, 79, 0.5}, {18.0, 77, 1.0}, {19.0, 76, 1.0},
    {20.0, 72, 2.0}, {22.0, 74, 1.0}, {23.0, 76, 1.0}, {24.0, 74, 1.5}, {25.5, 76, 0.5},
    {26.0, 79, 1.0}, {27.0, 71, 1.0}, {28.0, 74, 2.5}, {30.5, 72, 0.5}, {31.0, 74, 1.0},
}};

struct Echo {
    double delay;  // s
    float gain;
    float pan;
};
// A dotted eighth and twice that, panned apart: space around the bell without a reverb's tail.
constexpr std::array<Echo, 3> kMelodyVoices{{{0.0, 1.0f, 0.15f}, {0.75, 0.35f, -0.45f}, {1.5, 0.14f, 0.45f}}};

void AddPads(std::vector<ToneSynth::Note>& notes) {
    for (size_t c = 0; c < kChords.size(); ++c) {
        for (size_t v = 0; v < kChords[c].pad.size(); ++v) {
            // Two voices a few cents apart on opposite sides: a slow, wide chorus.
            for (int side : {-1, 1}) {
                ToneSynth::Note n;
                n.start = c * kBeatsPerChord * kBeat;
                n.length = kBeatsPerChord * kBeat;
                n.frequency = MidiToHz(kChords[c].pad[v]) * (1.0f + side * 0.0025f);
                n.amplitude = 0.05f;
                n.pan = side * (0.25f + 0.1f * static_cast<float>(v));
                // The release overlaps the next chord's attack: the chords blend into each other.
                n.envelope = {1.8f, 0.0f, 1.0f, 2.4f};
                n.partials = {1.0f, 0.3f, 0.1f, 0.04f};
                n.vibratoRate = 0.17f + 0.03f * static_cast<float>(v);
                n.vibratoDepth = 0.0012f;
                notes.push_back(n);
            }
        }
    }
}

void AddBass(std::vector<ToneSynth::Note>& notes) {
    for (int bar = 0; bar < kBeats / 4; ++bar) {
        const Chord& chord = kChords[bar * 4 / kBeatsPerChord];
        // The root on the downbeat, the fifth on the "and" of three.
        const std::array<std::pair<double, int>, 2> hits{{{0.0, chord.bass}, {2.5, chord.bass + 7}}};
        for (const auto& [beat, note] : hits) {
            ToneSynth::Note n;
            n.start = (bar * 4 + beat) * kBeat;
            n.length = (beat == 0.0 ? 2.2 : 1.2) * kBeat;
            n.frequency = MidiToHz(note);
            n.amplitude = 0.16f;
            n.envelope = {0.03f, 0.9f, 0.45f, 0.35f};
            n.partials = {1.0f, 0.25f, 0.05f, 0.0f};
            notes.push_back(n);
        }
    }
}

void AddMelody(std::vector<ToneSynth::Note>& notes) {
    for (const MelodyNote& m : kMelody) {
        for (const Echo& echo : kMelodyVoices) {
            ToneSynth::Note n;
            n.start = m.beat * kBeat + echo.delay;
            n.length = m.beats * kBeat * 0.9;
            n.frequency = MidiToHz(m.note);
            n.amplitude = 0.12f * echo.gain;
            n.pan = echo.pan;
            // A struck bell: quick rise, a fall to a soft ring, a long release.
            n.envelope = {0.006f, 0.35f, 0.2f, 0.6f};
            n.partials = {1.0f, 0.22f, 0.08f, 0.03f};
            notes.push_back(n);
        }
    }
}

void AddArpeggio(std::vector<ToneSynth::Note>& notes) {
    // Chord tones an octave up, on the off-beats, in the order low, third, second, top.
    constexpr std::array<int, 4> kOrder{0, 2, 1, 3};
    for (int beat = 0; beat < kBeats; ++beat) {
        const Chord& chord = kChords[beat / kBeatsPerChord];
        ToneSynth::Note n;
        n.start = (beat + 0.5) * kBeat;
        n.length = 0.3;
        n.frequency = MidiToHz(chord.pad[kOrder[beat % 4]] + 12);
        n.amplitude = 0.04f;
        n.pan = beat % 2 == 0 ? -0.5f : 0.5f;
        n.envelope = {0.004f, 0.18f, 0.0f, 0.15f};
        n.partials = {1.0f, 0.1f, 0.3f, 0.0f};
        notes.push_back(n);
    }
}

}  // namespace

std::shared_ptr<const AudioClip> MakeClickClip() {
    ToneSynth synth(kClickRate, 0.040, false);
    // A low tick and a brighter overtone, both gone within a few milliseconds...
    ToneSynth::Note body;
    body.length = 0.030;
    body.frequency = 1400.0f;
    body.amplitude = 0.5f;
    body.envelope = {0.0006f, 0.0055f, 0.0f, 0.010f};
    body.partials = {1.0f, 0.35f, 0.15f, 0.0f};
    synth.AddNote(body);
    ToneSynth::Note bright = body;
    bright.frequency = 2600.0f;
    bright.amplitude = 0.25f;
    bright.envelope.decay = 0.003f;
    synth.AddNote(bright);
    // ...over a breath of dark noise that gives it the feel of a touch rather than a beep.
    synth.AddNoise(0.0, 0.006, 0.2f, {0.0003f, 0.002f, 0.0f, 0.004f}, 5000.0f, 0x5eed1u);
    synth.Normalize(kPeak);
    return synth.ToClip("click");
}

ThemeScore MakeThemeScore() {
    ThemeScore score;
    score.sampleRate = kThemeRate;
    score.seconds = kBeats * kBeat;
    score.peak = kPeak;
    AddPads(score.notes);
    AddBass(score.notes);
    AddMelody(score.notes);
    AddArpeggio(score.notes);
    return score;
}

std::shared_ptr<const AudioClip> MakeThemeClip() {
    // Most of start-up's cost when made: made only once something plays its samples.
    return std::make_shared<const AudioClip>("theme", kThemeRate, 2,
                                             ToneSynth::FramesFor(kThemeRate, kBeats * kBeat), [] {
                                                 const ThemeScore score = MakeThemeScore();
                                                 ToneSynth synth(score.sampleRate, score.seconds, true);
                                                 for (const ToneSynth::Note& note : score.notes) {
                                                     synth.AddNote(note);
                                                 }
                                                 synth.Normalize(score.peak);
                                                 return synth.ToPcm();
                                             });
}

std::vector<std::shared_ptr<const AudioClip>> BuiltinAudioClips() {
    return {MakeClickClip(), MakeThemeClip()};
}

}  // namespace th
