#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/time/Time.h"

namespace th {

using TimerId = uint64_t;

/// One-shot callbacks after a delay in game time. A timer is not bound to an owner's lifecycle (it still
/// fires when the object that scheduled it is switched off), but a timer given a guard object does
/// nothing once that object is gone. Timers due in the same frame run in order of due time, then of
/// scheduling; a timer scheduled while timers run fires no earlier than the next frame.
class TimerService {
public:
    explicit TimerService(const Time& time) : time_(time) {}

    TimerId After(double delaySeconds, std::function<void()> callback);
    /// As above; the callback is skipped when `guard` has been destroyed by then.
    TimerId After(double delaySeconds, const Object* guard, std::function<void()> callback);
    void Cancel(TimerId id);
    void CancelAll();
    size_t Pending() const;

    /// The frame's timer step.
    void Tick();

private:
    struct Timer {
        TimerId id = 0;
        double due = 0.0;
        std::function<void()> callback;
        LifeGuard guard;
        bool guarded = false;
        bool cancelled = false;
    };

    const Time& time_;
    std::vector<Timer> timers_;
    std::vector<size_t> dueScratch_;
    TimerId nextId_ = 1;
};

}  // namespace th
