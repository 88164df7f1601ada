#pragma once

namespace th {

class Object;

/// The value side of a tween: what it reads when it starts and writes as it plays. The timing side
/// (delay, loops, ease, callbacks) lives in `Tween`, which calls a track in this order: `Alive` before
/// anything else in a frame, `Capture` once when the tween starts (again when a restarting sequence
/// starts it anew), then `Apply` every frame it advances.
class TweenTrack {
public:
    virtual ~TweenTrack() = default;
    /// False once the object the track writes to is gone; the tween is then killed without another call.
    virtual bool Alive() const = 0;
    /// Reads the start value from the target.
    virtual void Capture() = 0;
    /// Writes the value at `eased` progress, where `eased` is the ease applied to `linear`, the
    /// normalised time of the current loop (both 0 at the start value and 1 at the end value; a yoyo
    /// loop runs them from 1 back to 0).
    virtual void Apply(float eased, float linear) = 0;
    /// True if the track writes to `target` (for `TweenManager::KillTweensOf`).
    virtual bool Targets(const Object* target) const = 0;
};

}  // namespace th
