#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenOptions.h"

namespace th {

class Tween;
class TweenManager;

/// A caller's grip on one tween or sequence; the TweenManager owns the tween itself. Copies refer to
/// the same tween; a default-made handle refers to none.
///
/// Every operation is safe at any time. Once the tween has completed or been killed, or its manager is
/// gone, operations do nothing and queries answer false / 0. Setters chain; call them in the frame the
/// tween was created, before it starts advancing (a delay, for one, means nothing once it has started).
///
/// A tween inside a sequence follows the sequence: its own Pause and Play are ignored (pause the
/// sequence), and its delay, duration and loops must be set before it is added.
class TweenHandle {
public:
    TweenHandle() = default;

    /// True until the tween completes or is killed (or its target is destroyed).
    bool IsActive() const;
    /// Active, not paused, and not inside a paused sequence. A tween waiting out its delay is playing.
    bool IsPlaying() const;
    /// Game seconds played so far, delay included (paused time does not count).
    double Elapsed() const;
    /// Loops finished so far.
    int CompletedLoops() const;

    /// Stops advancing; the value stays where it is. Time spent paused does not count.
    TweenHandle& Pause();
    /// Resumes from where it was paused.
    TweenHandle& Play();
    /// Ends the tween now. With `complete` false the value stays where it is and no callback fires.
    /// With `complete` true the tween first jumps to its end (an endless one to the end of its current
    /// loop) and fires what it has not fired yet, OnComplete last. A sequence's tweens end with it.
    void Kill(bool complete = false);

    /// Plays `loops` times: 1 once (the default), -1 (any negative) endlessly; 0 is taken as 1.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// The curve of each loop (default `Ease::OutQuad`). A sequence's own timeline ignores it.
    TweenHandle& SetEase(Ease ease);
    /// Seconds of game time (>= 0) before the tween starts and reads its start value.
    TweenHandle& SetDelay(double seconds);
    /// Once, when the last loop ends (never for an endless tween, unless killed with `complete`).
    /// Inside a looping sequence, once per loop of the sequence.
    TweenHandle& OnComplete(std::function<void()> callback);
    /// At the end of every loop, the last one included (before OnComplete).
    TweenHandle& OnStepComplete(std::function<void()> callback);
    /// Every frame the tween advanced, after the new value is set.
    TweenHandle& OnUpdate(std::function<void()> callback);

    friend bool operator==(const TweenHandle& a, const TweenHandle& b) {
        return a.manager_ == b.manager_ && a.index_ == b.index_ && a.generation_ == b.generation_;
    }

protected:
    friend class TweenManager;
    friend class Sequence;
    TweenHandle(TweenManager* manager, std::shared_ptr<const ObjectLife> managerLife, uint32_t index,
                uint32_t generation)
        : manager_(manager), managerLife_(std::move(managerLife)), index_(index), generation_(generation) {}
    /// The tween, or null when it is gone.
    Tween* Resolve() const;

private:
    TweenManager* manager_ = nullptr;
    std::shared_ptr<const ObjectLife> managerLife_;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace th
