/*
 * Builds a sequence's timeline: a list of child tweens and callbacks sorted by start time, plus a
 * running length. The public methods only choose a start time, then AddTween or AddCallback
 * checks, inserts and extends the length. Edits are accepted only until the sequence starts;
 * refused ones are logged and leave the timeline as it was, while calls on a handle that no longer
 * resolves are ignored silently.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/platform/Log.h"
#include "engine/tween/Tween.h"

namespace th {
namespace {

void Refuse(const char* what, const char* why) {
    Log::Error(std::string("Sequence::") + what + ": " + why);
}

// Position after every item that starts at or before `start`, so equal starts keep the order of adding.
size_t InsertionPoint(const Tween& seq, double start) {
    auto it = std::upper_bound(seq.items.begin(), seq.items.end(), start,
                               [](double s, const Tween::Item& item) { return s < item.start; });
    return static_cast<size_t>(it - seq.items.begin());
}

}  // namespace

Tween* Sequence::Editable(const char* what) const {
    Tween* seq = Resolve();
    if (!seq) {
        return nullptr;
    }
    // Elapsed time is tested as well as the flag, so a sequence that has used up some time without
    // being marked started is also closed to edits.
    if (seq->started || seq->elapsed > 0.0) {
        Refuse(what, "the sequence has already started");
        return nullptr;
    }
    return seq;
}

void Sequence::AddTween(double start, const TweenHandle& tween, const char* what) {
    Tween* seq = Editable(what);
    if (!seq) {
        return;
    }
    Tween* child = tween.Resolve();
    if (!child) {
        Refuse(what, "the tween has ended or was never made");
        return;
    }
    // A tween has a single parent pointer, so it can belong to one sequence at most.
    if (child->parent) {
        Refuse(what, "the tween is already in a sequence");
        return;
    }
    if (child->started || child->elapsed > 0.0) {
        Refuse(what, "the tween has already started");
        return;
    }
    // Walking up from this sequence finds the child if it is the sequence itself or encloses it:
    // with B inside A, adding A to B visits B, then A, and is refused.
    for (const Tween* s = seq; s; s = s->parent) {
        if (s == child) {
            Refuse(what, "a sequence cannot contain itself");
            return;
        }
    }
    if (child->loops < 0) {
        Refuse(what, "an endless tween cannot be in a sequence; it plays once");
        // Must come before TotalLength is read below, since an endless child has no finite length
        // to add. The tween is still accepted, with one loop.
        child->loops = 1;
    }
    start = std::max(0.0, start);
    child->parent = seq;
    Tween::Item item;
    item.start = start;
    item.child = child;
    seq->items.insert(seq->items.begin() + static_cast<std::ptrdiff_t>(InsertionPoint(*seq, start)),
                      std::move(item));
    // Join starts its tween at this moment. Insert moves it too, but callbacks and intervals do
    // not.
    seq->lastTweenStart = start;
    // The maximum keeps a short tween from shrinking the sequence. Appending 2 s and joining 3 s
    // gives a length of 3, and the next Append starts there.
    seq->sequenceLength = std::max(seq->sequenceLength, start + child->TotalLength());
}

void Sequence::AddCallback(double start, std::function<void()> callback, const char* what) {
    Tween* seq = Editable(what);
    if (!seq) {
        return;
    }
    start = std::max(0.0, start);
    Tween::Item item;
    item.start = start;
    item.callback = std::move(callback);
    seq->items.insert(seq->items.begin() + static_cast<std::ptrdiff_t>(InsertionPoint(*seq, start)),
                      std::move(item));
    // A callback takes no time itself, but one placed past the end stretches the sequence up to
    // its start.
    seq->sequenceLength = std::max(seq->sequenceLength, start);
}

Sequence& Sequence::Append(const TweenHandle& tween) {
    // Resolved here only to read the start time; AddTween still makes the checks for whether
    // editing is allowed.
    if (const Tween* seq = Resolve()) {
        AddTween(seq->sequenceLength, tween, "Append");
    }
    return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    if (const Tween* seq = Resolve()) {
        AddTween(seq->lastTweenStart, tween, "Join");
    }
    return *this;
}

Sequence& Sequence::Insert(double seconds, const TweenHandle& tween) {
    AddTween(seconds, tween, "Insert");
    return *this;
}

Sequence& Sequence::AppendInterval(double seconds) {
    if (Tween* seq = Editable("AppendInterval")) {
        // An interval adds no item, just length, so the gap shows up as a later start for whatever
        // is appended next. Negative intervals count as 0.
        seq->sequenceLength += std::max(0.0, seconds);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (const Tween* seq = Resolve()) {
        AddCallback(seq->sequenceLength, std::move(callback), "AppendCallback");
    }
    return *this;
}

Sequence& Sequence::InsertCallback(double seconds, std::function<void()> callback) {
    AddCallback(seconds, std::move(callback), "InsertCallback");
    return *this;
}

double Sequence::Length() const {
    const Tween* seq = Resolve();
    return seq ? seq->sequenceLength : 0.0;
}

}  // namespace th
