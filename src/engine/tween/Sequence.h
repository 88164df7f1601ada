#pragma once

#include <functional>

#include "engine/tween/TweenHandle.h"

namespace th {

/// A handle to a timeline of tweens, intervals and callbacks that plays as one tween: it is paused,
/// looped, delayed and killed as a whole and fires its own OnComplete once at the very end.
/// Made by `TweenManager::CreateSequence()`.
///
/// Build the whole timeline in the frame the sequence was created, before it starts: adding to a
/// sequence that has started, or adding a tween that has started, is in another sequence, or is gone,
/// is refused with a logged error. An added tween belongs to the sequence from then on; its delay
/// counts from its place on the timeline, and an endless one is refused (logged) to one loop.
///
/// Each tween reads its start value when the timeline reaches it, so tweens one after another on the
/// same node chain smoothly. On a Restart loop every tween reads its start value again, so a sequence
/// that leaves its node elsewhere carries on from there. A Yoyo loop plays the timeline backwards
/// with the values of the loop before; callbacks fire whenever the playhead passes them, either way.
/// If the target of any tween in the sequence is destroyed, the whole sequence is killed quietly.
class Sequence : public TweenHandle {
public:
    Sequence() = default;

    /// Adds `tween` at the end of the timeline.
    Sequence& Append(const TweenHandle& tween);
    /// Adds `tween` at the same start as the tween added last (the start of the timeline if none).
    Sequence& Join(const TweenHandle& tween);
    /// Adds `tween` at `seconds` (>= 0) from the start of the timeline; the timeline grows to fit it.
    Sequence& Insert(double seconds, const TweenHandle& tween);
    /// Lengthens the timeline by `seconds` (>= 0) of waiting.
    Sequence& AppendInterval(double seconds);
    /// Adds a call at the end of the timeline. It runs when the playhead reaches it, after the
    /// tweens that end there.
    Sequence& AppendCallback(std::function<void()> callback);
    /// Adds a call at `seconds` from the start of the timeline.
    Sequence& InsertCallback(double seconds, std::function<void()> callback);

    /// Seconds of one loop of the timeline.
    double Length() const;

private:
    friend class TweenManager;
    explicit Sequence(const TweenHandle& handle) : TweenHandle(handle) {}
    /// The sequence if it can still be built, else null (with a logged error naming `what`).
    Tween* Editable(const char* what) const;
    void AddTween(double start, const TweenHandle& tween, const char* what);
    void AddCallback(double start, std::function<void()> callback, const char* what);
};

}  // namespace th
