/*
 * Keeps a process-wide map from clip name to shared clip, which registration and lookup both reach
 * through `Clips()`.
 */
#include "engine/audio/AudioClipRegistry.h"

#include <map>
#include <string>

#include "engine/audio/BuiltinAudioClips.h"

namespace th {
namespace {

using ClipMap = std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>;

ClipMap& Clips() {
    // The built-ins are inserted during this one-time initialization, so they are present before
    // any `Register` call can replace them.
    static ClipMap clips = [] {
        ClipMap m;
        for (auto& clip : BuiltinAudioClips()) {
            m[clip->Name()] = std::move(clip);
        }
        return m;
    }();
    return clips;
}

}  // namespace

void AudioClipRegistry::Register(std::shared_ptr<const AudioClip> clip) {
    if (clip) {
        Clips()[clip->Name()] = std::move(clip);
    }
}

std::shared_ptr<const AudioClip> AudioClipRegistry::Find(std::string_view name) {
    const ClipMap& clips = Clips();
    // The map's transparent comparator lets `find` take the `string_view` without building a
    // string.
    auto it = clips.find(name);
    return it != clips.end() ? it->second : nullptr;
}

std::vector<std::shared_ptr<const AudioClip>> AudioClipRegistry::All() {
    std::vector<std::shared_ptr<const AudioClip>> all;
    for (const auto& [name, clip] : Clips()) {
        all.push_back(clip);
    }
    return all;
}

}  // namespace th
