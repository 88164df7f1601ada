#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace th {

/// A backend without a device: nothing is heard, and everything that would have been is recorded, for
/// headless runs and tests.
///
/// Its clock moves only through `Advance` (the scene's `AudioClock` calls it once a frame with real
/// frame time). A voice that is not looping ends once its clip's length has passed on that clock; a
/// looping one sounds until stopped.
class SilentAudioBackend : public AudioBackend {
public:
    enum class EventKind {
        Start,   ///< a voice began
        Stop,    ///< a sounding voice was stopped
        End,     ///< a voice that does not loop ran to the end of its clip
        Volume,  ///< a sounding voice's volume was set
    };
    struct Event {
        EventKind kind;
        VoiceId voice;
        std::string clip;  ///< the clip's name
        float volume;      ///< the voice's volume after the event
        bool loop;
        bool oneShot;
        double time;  ///< seconds on this backend's clock
    };
    struct Voice {
        VoiceId id;
        std::shared_ptr<const AudioClip> clip;
        float volume;
        bool loop;
        bool oneShot;
        double startedAt;
    };

    VoiceId Start(const VoiceRequest& request) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    bool IsPlaying(VoiceId voice) const override;
    void Advance(double seconds) override;

    /// Every event since construction or the last `ClearEvents`, in order.
    const std::vector<Event>& Events() const { return events_; }
    /// The voices sounding now, oldest first.
    const std::vector<Voice>& Playing() const { return playing_; }
    /// The sounding voice `voice`, or null.
    const Voice* Find(VoiceId voice) const;
    double Now() const { return now_; }
    /// Forgets the recorded events; sounding voices go on.
    void ClearEvents() { events_.clear(); }

private:
    void Record(EventKind kind, const Voice& voice);

    std::vector<Voice> playing_;
    std::vector<Event> events_;
    VoiceId nextId_ = 1;
    double now_ = 0.0;
};

}  // namespace th
