/*
 * Keeps started coroutines in one vector and resumes those whose wait is over, in the order they
 * were started. Start runs a routine up to its first wait and Tick carries it on from there, both
 * through Resume. Stopping only marks an entry; Compact later frees its coroutine frame. Compact
 * is called only while tickDepth_ is 0, so an index held by Tick or Resume never shifts under it.
 */
#include "engine/time/RoutineScheduler.h"

#include <algorithm>

namespace th {

RoutineScheduler::~RoutineScheduler() {
    for (Entry& e : entries_) {
        if (e.handle) {
            e.handle.destroy();
        }
    }
}

RoutineId RoutineScheduler::Start(Routine routine, const Object* owner) {
    Routine::Handle h = routine.Release();
    if (!h) {
        return 0;
    }
    h.promise().scheduler = this;
    Entry e;
    e.id = nextId_++;
    e.handle = h;
    e.owner = owner;
    e.guard = LifeGuard(owner);
    entries_.push_back(std::move(e));
    const RoutineId id = entries_.back().id;
    Resume(entries_.size() - 1);
    if (tickDepth_ == 0) {
        Compact();
    }
    // The lookup goes by id because Compact may have removed the entry. Within a tick a finished
    // routine is still listed but marked, so the flag is checked as well.
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& x) { return x.id == id && !x.stopped; })
               ? id
               : 0;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (Entry& e : entries_) {
        if (e.id == id) {
            e.stopped = true;
        }
    }
    if (tickDepth_ == 0) {
        Compact();
    }
}

void RoutineScheduler::StopOwner(const Object* owner) {
    bool any = false;
    for (Entry& e : entries_) {
        if (e.owner == owner && !e.stopped) {
            e.stopped = true;
            any = true;
        }
    }
    if (any && tickDepth_ == 0) {
        Compact();
    }
}

bool RoutineScheduler::Due(const Entry& e) const {
    const auto& p = e.handle.promise();
    switch (p.wait) {
        case Routine::WaitKind::Seconds:
            // A wait in seconds also needs a later frame: with suspendFrame 10, even a wait of 0 s
            // ends in frame 11 at the earliest.
            return time_.Reached(p.wakeTime) && time_.FrameCount() > p.suspendFrame;
        case Routine::WaitKind::Frame:
            return time_.FrameCount() > p.suspendFrame;
        case Routine::WaitKind::None:
            return true;
    }
    return false;
}

void RoutineScheduler::Resume(size_t index) {
    // The entry vector may grow while the routine runs (it can start others), so refer by index.
    entries_[index].running = true;
    Routine::Handle h = entries_[index].handle;
    // Raised for a resume from Start too, so a routine that stops itself is only marked, not
    // destroyed while its code is executing.
    ++tickDepth_;
    h.resume();
    --tickDepth_;
    entries_[index].running = false;
    if (h.done()) {
        entries_[index].stopped = true;
    }
}

void RoutineScheduler::Tick() {
    // Routines started during the loop land beyond this count. Start has already run them to their
    // first wait, so they are left for the next tick.
    const size_t count = entries_.size();
    ++tickDepth_;
    for (size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (e.stopped || e.running) {
            continue;
        }
        if (!e.guard.Alive()) {
            e.stopped = true;
            continue;
        }
        if (Due(e)) {
            Resume(i);
        }
    }
    --tickDepth_;
    if (tickDepth_ == 0) {
        Compact();
    }
}

void RoutineScheduler::Compact() {
    // In place and order-keeping, so that a steady frame allocates nothing. A routine that is running is
    // destroyed only after it suspends again.
    size_t out = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.stopped && !e.running) {
            e.handle.destroy();
            continue;
        }
        if (out != i) {
            // With A, B, C and B stopped, C moves to slot 1 and the resize drops slot 2.
            entries_[out] = std::move(e);
        }
        ++out;
    }
    entries_.resize(out);
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

}  // namespace th
