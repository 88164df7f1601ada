/*
 * Moves one tween or sequence through its time and fires its callbacks. Play stores the new
 * elapsed time, starts the tween once the delay has passed and hands the rest to PlayTrack or
 * PlaySequence. A sequence drives its children from RunPass, with Play on forward passes and with
 * Scrub, which fires no callbacks, on backward ones. A callback may end the tween that runs it, so
 * dead and finishedPass are tested again after callbacks. Ended tweens are only flagged here;
 * their memory stays until the manager frees it.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/time/Time.h"

namespace th {
namespace {

// Frame times summed in double fall a hair short of round values; a moment within this much counts
// as reached, so that a 1 s tween ends on frame 60 exactly as the timers do.
constexpr double kEps = Time::kEpsilon;
constexpr double kForever = std::numeric_limits<double>::infinity();

}  // namespace

// Infinity lets callers cap a time with min or clamp without a special case for endless tweens. A
// delay of 0.5 and 3 loops of 2 s give 6.5.
double Tween::TotalLength() const {
    return loops < 0 ? kForever : delay + loops * LoopLength();
}

bool Tween::TargetsAlive() const {
    if (track) {
        return track->Alive();
    }
    // A child that was killed on its own is skipped, so losing its target later does not end the
    // sequence.
    for (const Item& item : items) {
        if (item.child && !item.child->dead && !item.child->TargetsAlive()) {
            return false;
        }
    }
    return true;
}

void Tween::Start() {
    started = true;
    completedLoops = 0;
    if (track) {
        track->Capture();
    } else {
        // Needs completedLoops at 0 already, because the direction of the pass is worked out from
        // it.
        BeginPass();
    }
}

void Tween::Complete() {
    // Marked before the callback, so that the callback already sees the tween as ended.
    if (parent) {
        // A child must stay playable, as its sequence may run it again in the next loop; only a
        // tween without a parent ends for good.
        finishedPass = true;
    } else {
        dead = true;
    }
    if (onComplete) {
        onComplete();
    }
}

bool Tween::Fire(const std::function<void()>& fn) {
    if (fn) {
        fn();
    }
    // The flags are read even when no function is set, so true means that the tween has ended and
    // the caller must return without touching it further.
    return dead || finishedPass;
}

void Tween::Play(double newElapsed) {
    if (dead) {
        return;
    }
    // Stored before the delay check, so that waiting time adds up from frame to frame.
    elapsed = newElapsed;
    if (!started) {
        if (newElapsed + kEps < delay) {
            return;
        }
        Start();
    }
    // Time beyond the delay goes into the first loop: with a delay of 0.5, an elapsed time of 0.8
    // starts the tween at position 0.3.
    const double position = std::max(0.0, newElapsed - delay);
    if (track) {
        PlayTrack(position);
    } else {
        PlaySequence(position);
    }
}

// With 1 s loops, 3 of them and one completed, position 2.4 first applies the end of loop 1 and
// fires its step callback, then shows loop 2 at 0.4.
void Tween::PlayTrack(double position) {
    const double length = duration;
    // Handled apart because the code below divides by the length.
    if (length <= kEps) {
        completedLoops = 1;
        track->Apply(1.0f, 1.0f);
        if (Fire(onUpdate) || Fire(onStepComplete)) {
            return;
        }
        Complete();
        return;
    }
    // The test for loops >= 0 keeps the -1 of an endless tween out of the product. When finishing,
    // p drops any overshoot past the end.
    const bool finishing = loops >= 0 && position + kEps >= loops * length;
    const double p = finishing ? loops * length : position;
    const int reached = finishing ? loops : static_cast<int>(std::floor((p + kEps) / length));
    // Loops finished within this frame: each ends on its own end value before its callback.
    while (completedLoops < reached && !(finishing && completedLoops + 1 == loops)) {
        ++completedLoops;
        ApplyLoop(completedLoops - 1, 1.0);
        if (Fire(onStepComplete)) {
            return;
        }
    }
    // The last loop is kept out of the while loop above so that onUpdate comes before its
    // onStepComplete.
    if (finishing) {
        completedLoops = loops;
        ApplyLoop(loops - 1, 1.0);
        if (Fire(onUpdate) || Fire(onStepComplete)) {
            return;
        }
        Complete();
        return;
    }
    ApplyTrackAt(p);
    Fire(onUpdate);
}

void Tween::ApplyTrackAt(double position) {
    const double length = duration;
    int loop = static_cast<int>(std::floor((position + kEps) / length));
    if (loops > 0) {
        // At the very end the division gives one loop too many: position 3 of three 1 s loops
        // gives 3, which is cut to loop 2 at t = 1 instead of a new loop at t = 0.
        loop = std::min(loop, loops - 1);
    }
    ApplyLoop(loop, std::clamp((position - loop * length) / length, 0.0, 1.0));
}

void Tween::ApplyLoop(int loop, double t) {
    // Mirrored before easing, so an odd loop retraces the same curve: t = 0.25 is eased as 0.75.
    if (loopType == LoopType::Yoyo && loop % 2 == 1) {
        t = 1.0 - t;
    }
    const float linear = static_cast<float>(t);
    track->Apply(EaseValue(ease, linear), linear);
}

void Tween::PlaySequence(double position) {
    const double length = sequenceLength;
    if (length <= kEps) {
        completedLoops = 1;
        RunPass(0.0);
        if (dead || finishedPass || Fire(onUpdate) || Fire(onStepComplete)) {
            return;
        }
        Complete();
        return;
    }
    const bool finishing = loops >= 0 && position + kEps >= loops * length;
    const double p = finishing ? loops * length : position;
    // Each turn plays one pass, so a long frame runs through every loop it covers. With a length
    // of 2, position 4.5 from the start gives two full passes and then 0.5 of the third.
    for (;;) {
        const double into = p - completedLoops * length;
        const bool loopDone = into + kEps >= length;
        const double x = loopDone ? length : into;
        RunPass(passForward_ ? x : length - x);
        if (dead || finishedPass) {
            return;
        }
        if (!loopDone) {
            break;
        }
        ++completedLoops;
        if (finishing && completedLoops >= loops) {
            if (Fire(onUpdate) || Fire(onStepComplete)) {
                return;
            }
            Complete();
            return;
        }
        if (Fire(onStepComplete)) {
            return;
        }
        // Comes after the count was raised, which sets the new direction, and is not reached after
        // the last loop, so the children keep their end values.
        BeginPass();
    }
    Fire(onUpdate);
}

void Tween::BeginPass() {
    passForward_ = !(loopType == LoopType::Yoyo && completedLoops % 2 == 1);
    for (Item& item : items) {
        item.fired = false;
        if (!item.child) {
            continue;
        }
        // A restarted loop lets its tweens read their start values again; a yoyo loop replays the
        // values of the loop before, backwards.
        if (loopType == LoopType::Restart) {
            item.child->Rewind();
        } else {
            item.child->finishedPass = false;
        }
    }
}

void Tween::RunPass(double x) {
    // A started sequence refuses new items, so the callbacks run here cannot move `items` under us.
    if (passForward_) {
        for (size_t i = 0; i < items.size(); ++i) {
            Item& item = items[i];
            // Items are sorted by start time, so nothing after this one is due either.
            if (item.start > x + kEps) {
                break;
            }
            if (Tween* child = item.child) {
                // Skipping finished children keeps their callbacks from firing again on each later
                // frame of the pass.
                if (child->dead || child->finishedPass) {
                    continue;
                }
                child->Play(std::min(std::max(0.0, x - item.start), child->TotalLength()));
            } else if (!item.fired) {
                item.fired = true;
                if (item.callback) {
                    item.callback();
                }
            }
            if (dead || finishedPass) {
                return;
            }
        }
        return;
    }
    // Runs from last to first so that, where tweens follow each other on one node, the earlier
    // tween writes last and its value stands.
    for (size_t i = items.size(); i-- > 0;) {
        Item& item = items[i];
        if (Tween* child = item.child) {
            if (child->dead) {
                continue;
            }
            const double target = std::clamp(x - item.start, 0.0, child->TotalLength());
            // Children lying wholly before x are already at their target and are left alone, so
            // they do not overwrite later ones.
            if (child->elapsed > target) {
                child->Scrub(target);
            }
        } else if (!item.fired && item.start + kEps >= x) {
            item.fired = true;
            if (item.callback) {
                item.callback();
            }
            if (dead || finishedPass) {
                return;
            }
        }
    }
}

void Tween::Scrub(double newElapsed) {
    const bool backwards = newElapsed < elapsed;
    elapsed = newElapsed;
    finishedPass = false;
    const double length = LoopLength();
    // Before the start no start value has been read, so there is nothing to apply and only the
    // elapsed time is kept.
    if (!started || length <= kEps) {
        return;
    }
    const double total = loops < 0 ? kForever : loops * length;
    const double p = std::clamp(newElapsed - delay, 0.0, total);
    int loop = static_cast<int>(std::floor((p + kEps) / length));
    if (loops > 0) {
        loop = std::min(loop, loops - 1);
    }
    completedLoops = loop;
    if (p + kEps >= total) {
        completedLoops = loops;
        finishedPass = true;
    }
    if (track) {
        if (finishedPass) {
            ApplyLoop(loops - 1, 1.0);
        } else {
            ApplyTrackAt(p);
        }
        return;
    }
    passForward_ = !(loopType == LoopType::Yoyo && loop % 2 == 1);
    double x = std::clamp(p - loop * length, 0.0, length);
    if (!passForward_) {
        x = length - x;
    }
    const size_t n = items.size();
    for (size_t k = 0; k < n; ++k) {
        // Follows the direction of travel, so the tween nearest the new time writes its value
        // last.
        Item& item = items[backwards ? n - 1 - k : k];
        if (Tween* child = item.child) {
            const double target = std::clamp(x - item.start, 0.0, child->TotalLength());
            if (!child->dead && child->elapsed != target) {
                child->Scrub(target);
            }
        } else {
            // Marks callbacks on the side already passed as run, without calling them, so the rest
            // of this pass does not fire them.
            item.fired = passForward_ ? item.start <= x + kEps : item.start + kEps >= x;
        }
    }
}

void Tween::Kill(bool complete) {
    if (dead) {
        return;
    }
    if (complete && !finishedPass && TargetsAlive()) {
        // Makes the total finite: an endless tween with 4 finished loops gets 5 and ends with the
        // current one.
        if (loops < 0) {
            loops = completedLoops + 1;
        }
        Play(std::max(elapsed, TotalLength()));
    }
    // Still needed after Play, since completing a child sets only finishedPass.
    dead = true;
}

// Writes no values to the target and leaves dead alone, so a killed child stays out of later
// loops.
void Tween::Rewind() {
    elapsed = 0.0;
    completedLoops = 0;
    started = false;
    finishedPass = false;
    passForward_ = true;
    for (Item& item : items) {
        item.fired = false;
        if (item.child) {
            item.child->Rewind();
        }
    }
}

void Tween::Clear() {
    // The index must go on matching the slot's position, and a generation reset to 0 could make an
    // old handle match again.
    const uint32_t keepIndex = index;
    const uint32_t keepGeneration = generation;
    *this = Tween();
    index = keepIndex;
    generation = keepGeneration;
}

}  // namespace th
