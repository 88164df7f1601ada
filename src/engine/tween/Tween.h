#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenOptions.h"
#include "engine/tween/TweenTrack.h"

namespace th {

/// One tween or sequence as the TweenManager stores it. Game code never sees this class: it holds a
/// `TweenHandle`. A tween with a `track` animates one value; a tween without one is a sequence, a
/// timeline of child tweens and callbacks.
///
/// Timing: `elapsed` counts the game seconds this tween has played, its delay included. During the
/// first `delay` seconds nothing happens; then the tween starts (the track reads its start value, a
/// sequence opens its first pass) and plays `loops` loops of `LoopLength()` seconds. A tween whose
/// loop length is 0 sets its end value at once and completes; its loops are ignored.
///
/// `Play` moves forward and fires callbacks: per frame `OnUpdate`, per finished loop `OnStepComplete`,
/// at the end `OnComplete` (in that order on the last frame). `Scrub` only sets values; a yoyo
/// sequence uses it to play its children backwards. Callbacks may kill, pause or create tweens;
/// after each one the tween stops at once if it was ended meanwhile.
class Tween {
public:
    /// A sequence's timeline entry: a child tween or a callback, `start` seconds into each loop.
    struct Item {
        double start = 0.0;
        Tween* child = nullptr;
        std::function<void()> callback;
        bool fired = false;  ///< the callback ran in the current pass
    };

    // Slot bookkeeping, owned by the manager. `generation` changes when the slot is freed, which is
    // how handles notice that their tween is gone.
    uint32_t index = 0;
    uint32_t generation = 0;
    bool inUse = false;

    // Settings.
    double delay = 0.0;     ///< seconds, >= 0
    double duration = 0.0;  ///< seconds of one loop of a track tween, >= 0
    int loops = 1;          ///< >= 1, or -1 for endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;  ///< track tweens only; a sequence's timeline runs linearly
    std::function<void()> onComplete;
    std::function<void()> onStepComplete;
    std::function<void()> onUpdate;

    // Content.
    std::unique_ptr<TweenTrack> track;
    std::vector<Item> items;      ///< sequence timeline, by start time, then by order of adding
    double sequenceLength = 0.0;  ///< seconds of one loop of a sequence
    double lastTweenStart = 0.0;  ///< where the last added child starts (for Join)
    Tween* parent = nullptr;      ///< the sequence driving this tween; null for one the manager drives

    // State.
    double elapsed = 0.0;
    int completedLoops = 0;
    bool started = false;
    bool paused = false;
    /// Killed or completed: handles see it as gone; the manager frees it in its next tween step.
    bool dead = false;
    /// A child that reached its end in its sequence's current pass (it may play again next loop).
    bool finishedPass = false;

    bool IsSequence() const { return !track; }
    double LoopLength() const { return track ? duration : sequenceLength; }
    /// Seconds from creation to the end: delay plus all loops; infinite for endless loops.
    double TotalLength() const;
    /// False if this tween's target, or any live child's target, is gone.
    bool TargetsAlive() const;

    /// Plays forward to `newElapsed` (>= elapsed), firing callbacks on the way.
    void Play(double newElapsed);
    /// Sets the values at `newElapsed` without callbacks.
    void Scrub(double newElapsed);
    /// Ends the tween. With `complete`, and while its target exists, it first plays to its end with its
    /// callbacks (an endless tween to the end of its current loop).
    void Kill(bool complete);
    /// Back to before the start, so that playing again reads the start values anew.
    void Rewind();
    /// Clears everything but the slot bookkeeping, for reuse of the slot.
    void Clear();

private:
    void Start();
    void Complete();
    /// Runs `fn` if set; true if the tween ended during it.
    bool Fire(const std::function<void()>& fn);
    void PlayTrack(double position);
    void PlaySequence(double position);
    void ApplyTrackAt(double position);
    /// Writes the track's value at normalised time `t` of loop `loop` (0-based), yoyo mirroring included.
    void ApplyLoop(int loop, double t);
    void BeginPass();
    /// Moves the current pass to `x` seconds of the timeline (the pass direction decides the way).
    void RunPass(double x);

    bool passForward_ = true;
};

}  // namespace th
