#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ToneSynth.h"

namespace th {

/// The button click, "click": a soft, short tick (40 ms, 44.1 kHz stereo) that rises in under a
/// millisecond and dies away within a few, peaking at half of full scale.
std::shared_ptr<const AudioClip> MakeClickClip();

/// The background music, "theme": a calm piece of 32 s (22.05 kHz stereo) made to loop without a seam:
/// four chords of soft pads (major seventh, minor seventh, major seventh, sixth) over a gentle bass, a
/// slow bell melody with echoes and a quiet arpeggio. Notes sounding at the end ring on into the start,
/// so the loop point cannot be heard. Peaks at half of full scale. The same every time it is made. Its
/// samples are synthesized on first use (`AudioClip::Samples`); its length is known at once.
std::shared_ptr<const AudioClip> MakeThemeClip();

/// What the theme is made of: a looping `ToneSynth` of `seconds` at `sampleRate` Hz given `notes` in
/// order, then normalised to `peak`. Made so, its PCM is the theme clip's, sample for sample; a
/// program that must not stall (a browser's frame) can make it a few notes at a time.
struct ThemeScore {
    int32_t sampleRate = 0;
    double seconds = 0.0;
    float peak = 0.0f;
    std::vector<ToneSynth::Note> notes;
};
ThemeScore MakeThemeScore();

/// Both of the above, made afresh.
std::vector<std::shared_ptr<const AudioClip>> BuiltinAudioClips();

}  // namespace th
