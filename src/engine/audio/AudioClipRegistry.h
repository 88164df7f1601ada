#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace th {

/// The clips that designer files name, by clip name. It starts with the built-in synthesized clips
/// (`BuiltinAudioClips`: "click", "theme"), made on first use; the game may add its own before loading
/// files that name them. Main thread only.
class AudioClipRegistry {
public:
    /// Adds `clip`, replacing a clip of the same name. Objects already loaded keep the clip they got.
    static void Register(std::shared_ptr<const AudioClip> clip);
    /// The clip called `name`, or null.
    static std::shared_ptr<const AudioClip> Find(std::string_view name);
    /// Every clip, in name order.
    static std::vector<std::shared_ptr<const AudioClip>> All();
};

}  // namespace th
