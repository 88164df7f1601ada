/*
 * Holds clips by name in one map that fills itself with the built-in clips on first use, so
 * Register, Find and All see them whatever the call order.
 */
#include "engine/anim/AnimationClipRegistry.h"

#include <map>
#include <string>

#include "engine/anim/BuiltinAnimationClips.h"

namespace th {
namespace {

using ClipMap = std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>>;

ClipMap& Clips() {
    // The lambda runs once, so a clip registered later under a built-in name replaces the built-in
    // one and is not overwritten.
    static ClipMap clips = [] {
        ClipMap m;
        for (auto& clip : BuiltinAnimationClips()) {
            m[clip->Name()] = clip;
        }
        return m;
    }();
    return clips;
}

}  // namespace

void AnimationClipRegistry::Register(std::shared_ptr<const AnimationClip> clip) {
    if (clip) {
        Clips()[clip->Name()] = std::move(clip);
    }
}

std::shared_ptr<const AnimationClip> AnimationClipRegistry::Find(std::string_view name) {
    ClipMap& clips = Clips();
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<const AnimationClip>> AnimationClipRegistry::All() {
    std::vector<std::shared_ptr<const AnimationClip>> out;
    for (auto& [name, clip] : Clips()) {
        out.push_back(clip);
    }
    return out;
}

}  // namespace th
