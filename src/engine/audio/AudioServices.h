#pragma once

#include "engine/audio/AudioBackend.h"

namespace th {

/// The audio backend the app picked (a window: `SdlMixerBackend`; headless: `SilentAudioBackend`).
///
/// Not owned here. The app sets it once at start, before any output plays, and clears it (null)
/// before destroying it; voices started on an earlier backend are not moved. Until one is set, and
/// after it is cleared, `GetBackend` returns a process-wide `SilentAudioBackend`, so code run without
/// the app (tests, tools) plays silently. Main thread only.
class AudioServices {
public:
    static AudioBackend& GetBackend();
    static void SetBackend(AudioBackend* backend);
};

}  // namespace th
