/*
 * Turns timed on/off segments into the alternating vibrate and pause list that the browser's
 * navigator.vibrate takes. Both entry points pass through Pattern, which builds the list, and
 * Play, which hands it to the page. Amplitude only decides on or off, and repeat is ignored, so a
 * waveform plays once. Without Emscripten, Play does nothing.
 */
#include "engine/platform/web/WebVibrationBridge.h"

#include <algorithm>
#include <string>

#include "engine/platform/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Asked only once the page has had a touch: before it, browsers refuse and complain on the console.
// Loose comparisons: the macro's text is C++ tokens, in which "===" is two.
EM_JS(void, th_web_vibrate, (const uint32_t* pattern, int count), {
    if (typeof navigator == "undefined" || typeof navigator.vibrate != "function") {
        return;
    }
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) {
        return;
    }
    try {
        // The shift turns a byte address into an index of 32-bit words, and Array.from copies the
        // entries out of the heap view.
        navigator.vibrate(Array.from(HEAPU32.subarray(pattern >> 2, (pattern >> 2) + count)));
    } catch (e) {
    }
});
#endif

namespace th {

void WebVibrationBridge::OneShot(int32_t milliseconds, int32_t amplitude) {
    const int64_t timing = milliseconds;
    Play(Pattern(std::span(&timing, 1), std::span(&amplitude, 1)));
}

void WebVibrationBridge::Waveform(std::span<const int64_t> timingsMs, std::span<const int32_t> amplitudes,
                                  int32_t /*repeat*/) {
    if (timingsMs.size() != amplitudes.size()) {
        Log::Error("vibration: waveform with " + std::to_string(timingsMs.size()) + " timings and " +
                   std::to_string(amplitudes.size()) + " amplitudes; nothing played");
        return;
    }
    Play(Pattern(timingsMs, amplitudes));
}

std::vector<uint32_t> WebVibrationBridge::Pattern(std::span<const int64_t> timingsMs,
                                                  std::span<const int32_t> amplitudes) {
    std::vector<uint32_t> pattern;
    if (timingsMs.size() != amplitudes.size()) {
        return pattern;
    }
    // Even entries vibrate, odd ones pause; lengths add up in 64 bits and are cut when stored.
    std::vector<int64_t> sums;
    bool vibrated = false;
    for (size_t i = 0; i < timingsMs.size(); ++i) {
        const int64_t ms = std::max<int64_t>(timingsMs[i], 0);
        if (ms == 0) {
            continue;
        }
        const bool on = amplitudes[i] > 0;
        vibrated = vibrated || on;
        const size_t kind = on ? 0 : 1;
        // Entry 0 is a vibration, so a leading pause needs a zero before it: off 50, on 100 gives
        // {0, 50, 100}.
        if (sums.empty() && !on) {
            sums.push_back(0);
        }
        // An odd size means the last entry vibrates, an even one that it pauses; a segment of the
        // same kind extends it. Caps aside, on 100, off 50, off 50, on 200 gives {100, 100, 200}.
        if (sums.size() % 2 != kind) {
            sums.back() = std::min<int64_t>(sums.back() + ms, kMaxEntryMs);
        } else {
            sums.push_back(std::min<int64_t>(ms, kMaxEntryMs));
        }
    }
    if (!vibrated) {
        return pattern;
    }
    // An even size ends in a pause with nothing after it.
    if (sums.size() % 2 == 0) {
        sums.pop_back();
    }
    sums.resize(std::min(sums.size(), kMaxEntries));
    pattern.assign(sums.begin(), sums.end());
    return pattern;
}

void WebVibrationBridge::Play(const std::vector<uint32_t>& pattern) {
    // Passing an empty list to navigator.vibrate would cancel a vibration still running.
    if (pattern.empty()) {
        return;
    }
#ifdef __EMSCRIPTEN__
    th_web_vibrate(pattern.data(), static_cast<int>(pattern.size()));
#endif
}

}  // namespace th
