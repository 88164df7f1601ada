/*
 * Stores callbacks with an absolute due moment in game time and runs the ones that have come due
 * on each Tick. Cancelling and firing both only set a flag; the entries leave the vector at the
 * end of Tick, so the indices collected in dueScratch_ stay valid while callbacks run.
 */
#include "engine/time/TimerService.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Log.h"

namespace th {

TimerId TimerService::After(double delaySeconds, std::function<void()> callback) {
    if (!std::isfinite(delaySeconds)) {
        Log::Error("TimerService: refused a timer with a non-finite delay");
        return 0;
    }
    Timer t;
    t.id = nextId_++;
    // A negative delay counts as 0, so the timer is due at once and fires on the next Tick that
    // collects it.
    t.due = time_.Now() + std::max(0.0, delaySeconds);
    t.callback = std::move(callback);
    timers_.push_back(std::move(t));
    return timers_.back().id;
}

TimerId TimerService::After(double delaySeconds, const Object* guard, std::function<void()> callback) {
    const TimerId id = After(delaySeconds, std::move(callback));
    if (id != 0) {
        // Relies on the other overload having just appended the timer, which makes it the last
        // one.
        timers_.back().guard = LifeGuard(guard);
        timers_.back().guarded = true;
    }
    return id;
}

void TimerService::Cancel(TimerId id) {
    for (Timer& t : timers_) {
        if (t.id == id) {
            t.cancelled = true;
        }
    }
}

void TimerService::CancelAll() {
    for (Timer& t : timers_) {
        t.cancelled = true;
    }
}

size_t TimerService::Pending() const {
    return static_cast<size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.cancelled; }));
}

void TimerService::Tick() {
    const TimerId firstNew = nextId_;
    dueScratch_.clear();
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (!timers_[i].cancelled && time_.Reached(timers_[i].due)) {
            dueScratch_.push_back(i);
        }
    }
    // Due time decides before id: a timer due at 0.5 with id 7 runs before one due at 1.0 with id
    // 5.
    std::sort(dueScratch_.begin(), dueScratch_.end(), [&](size_t a, size_t b) {
        return timers_[a].due != timers_[b].due ? timers_[a].due < timers_[b].due
                                                : timers_[a].id < timers_[b].id;
    });
    // Callbacks may schedule or cancel timers; ids stay stable while the vector grows.
    for (size_t k = 0; k < dueScratch_.size(); ++k) {
        const size_t index = dueScratch_[k];
        // The flag is read again here because an earlier callback in this same pass may have
        // cancelled this timer.
        if (timers_[index].cancelled || timers_[index].id >= firstNew) {
            continue;
        }
        timers_[index].cancelled = true;
        // Moved out before the call, since a callback that schedules a timer can reallocate the
        // vector and would otherwise move the function while it executes.
        std::function<void()> callback = std::move(timers_[index].callback);
        const bool skip = timers_[index].guarded && !timers_[index].guard.Alive();
        if (!skip && callback) {
            callback();
        }
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.cancelled; }),
                  timers_.end());
}

}  // namespace th
