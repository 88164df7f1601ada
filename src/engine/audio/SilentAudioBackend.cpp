#include "engine/audio/SilentAudioBackend.h"

#include <algorithm>

#include "engine/platform/Log.h"

namespace th {
namespace {
// Sums of frame times fall a hair short of round values; a clip this close to its end has ended.
constexpr double kEndTolerance = 1e-9;
}  // namespace

VoiceId SilentAudioBackend::Start(const VoiceRequest& request) {
    if (!request.clip) {
        Log::Error("SilentAudioBackend: a voice without a clip was not started");
        return 0;
    }
    playing_.push_back({nextId_++, request.clip, request.volume, request.loop, request.oneShot, now_});
    Record(EventKind::Start, playing_.back());
    return playing_.back().id;
}

void SilentAudioBackend::Stop(VoiceId voice) {
    auto it =
        std::find_if(playing_.begin(), playing_.end(), [voice](const Voice& v) { return v.id == voice; });
    if (it == playing_.end()) {
        return;
    }
    Record(EventKind::Stop, *it);
    playing_.erase(it);
}

void SilentAudioBackend::SetVolume(VoiceId voice, float volume) {
    for (Voice& v : playing_) {
        if (v.id == voice) {
            v.volume = volume;
            Record(EventKind::Volume, v);
            return;
        }
    }
}

bool SilentAudioBackend::IsPlaying(VoiceId voice) const {
    return Find(voice) != nullptr;
}

void SilentAudioBackend::Advance(double seconds) {
    now_ += seconds;
    // Ended voices go in start order, so the record reads as the sounds would have finished. The list is
    // compacted in place: the clock advances every frame and must not allocate.
    size_t kept = 0;
    for (size_t i = 0; i < playing_.size(); ++i) {
        Voice& v = playing_[i];
        if (!v.loop && v.startedAt + v.clip->Length() <= now_ + kEndTolerance) {
            Record(EventKind::End, v);
            continue;
        }
        if (kept != i) {
            playing_[kept] = std::move(v);
        }
        ++kept;
    }
    playing_.erase(playing_.begin() + static_cast<std::ptrdiff_t>(kept), playing_.end());
}

const SilentAudioBackend::Voice* SilentAudioBackend::Find(VoiceId voice) const {
    for (const Voice& v : playing_) {
        if (v.id == voice) {
            return &v;
        }
    }
    return nullptr;
}

void SilentAudioBackend::Record(EventKind kind, const Voice& voice) {
    events_.push_back({kind, voice.id, voice.clip->Name(), voice.volume, voice.loop, voice.oneShot, now_});
}

}  // namespace th
