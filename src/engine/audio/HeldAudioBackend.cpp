/*
 * Gives each voice an id of its own and keeps it in one of two places: the waiting list while
 * held, or the map that leads to the device's id. Stop, volume changes and playing queries try the
 * list first, then the map. Release moves the waiting voices over under the ids already handed
 * out.
 */
#include "engine/audio/HeldAudioBackend.h"

#include <algorithm>

namespace th {

VoiceId HeldAudioBackend::Start(const VoiceRequest& request) {
    // An empty predicate selects every voice, and must be tested first because calling an empty
    // std::function throws.
    if (held_ && (!holds_ || holds_(request))) {
        waiting_.push_back({nextId_, request});
        return nextId_++;
    }
    return Track(device_.Start(request));
}

VoiceId HeldAudioBackend::Track(VoiceId deviceVoice) {
    if (deviceVoice == 0) {
        return 0;
    }
    // Voices that ended are forgotten here, so the map stays as small as what sounds.
    std::erase_if(onDevice_, [this](const auto& entry) { return !device_.IsPlaying(entry.second); });
    onDevice_[nextId_] = deviceVoice;
    return nextId_++;
}

void HeldAudioBackend::Stop(VoiceId voice) {
    if (std::erase_if(waiting_, [voice](const Waiting& w) { return w.id == voice; }) > 0) {
        return;
    }
    if (auto it = onDevice_.find(voice); it != onDevice_.end()) {
        device_.Stop(it->second);
        onDevice_.erase(it);
    }
}

void HeldAudioBackend::SetVolume(VoiceId voice, float volume) {
    for (Waiting& w : waiting_) {
        if (w.id == voice) {
            // Rewrites the stored request, so Release starts the voice at the latest volume asked
            // for.
            w.request.volume = volume;
            return;
        }
    }
    if (auto it = onDevice_.find(voice); it != onDevice_.end()) {
        device_.SetVolume(it->second, volume);
    }
}

bool HeldAudioBackend::IsPlaying(VoiceId voice) const {
    if (std::any_of(waiting_.begin(), waiting_.end(), [voice](const Waiting& w) { return w.id == voice; })) {
        return true;
    }
    const auto it = onDevice_.find(voice);
    return it != onDevice_.end() && device_.IsPlaying(it->second);
}

void HeldAudioBackend::Advance(double seconds) {
    device_.Advance(seconds);
}

void HeldAudioBackend::Release() {
    if (!held_) {
        return;
    }
    held_ = false;
    std::vector<Waiting> waiting;
    waiting.swap(waiting_);
    for (const Waiting& w : waiting) {
        if (const VoiceId deviceVoice = device_.Start(w.request); deviceVoice != 0) {
            // A voice the device refuses gets no entry, so its id stops reading as playing.
            onDevice_[w.id] = deviceVoice;
        }
    }
}

}  // namespace th
