#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace th {

template <class T>
class Schema;

/// What a particle effect does when it reaches its end by itself.
enum class ParticleStopAction {
    None,     ///< nothing: it stays as it is, stopped
    Disable,  ///< switches its node off (a pooled effect goes back to its pool this way)
};

/// A burst or stream of particles, played in game time: at time scale 0 it holds still.
///
/// Each effect manages only itself: playing one never plays effects on its children.
/// Playback: `Play` starts from time 0; every `Update` adds the frame's game time; a non-looping effect
/// ends when its time reaches `duration` (within 1e-9 s, so that 60 frames of 1/60 s make one second),
/// then runs its stop action. A looping one wraps and plays until stopped. Switching the node off stops
/// the effect; with `playOnEnable` every switch on (and the first) restarts it from 0.
class ParticleEffect : public Component {
public:
    float duration = 1.0f;  ///< seconds of game time, > 0
    bool loop = false;
    bool playOnEnable = true;
    ParticleStopAction stopAction = ParticleStopAction::None;
    Color color;                 ///< start colour of each particle
    float startSize = 0.5f;      ///< metres, > 0
    float startLifetime = 1.0f;  ///< seconds a particle lives, > 0
    float startSpeed = 2.0f;     ///< metres per second, >= 0
    float emissionRate = 10.0f;  ///< particles per second while playing, >= 0
    /// How far particles' hues spread around `color`, as a fraction of the colour wheel, 0..1: 0 all
    /// alike, 1 every hue (confetti).
    float colorSpread = 0.0f;

    static void Describe(Schema<ParticleEffect>& s);

    /// Restarts from time 0, with no particles alive.
    void Play();
    /// Stops emitting and playing now; the stop action is not run (it belongs to reaching the end).
    void Stop();
    bool IsPlaying() const { return playing_; }
    /// Seconds of game time since `Play`; a looping effect counts within its current loop (0..duration).
    double Time() const { return time_; }
    /// Removes the particles alive now; playback goes on.
    void Clear();
    /// Increases at each `Play` and `Clear`; the renderer drops its live particles when it changes.
    unsigned ClearCount() const { return clearCount_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    double time_ = 0.0;
    bool playing_ = false;
    unsigned clearCount_ = 0;
};

}  // namespace th
