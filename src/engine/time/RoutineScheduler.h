#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"

namespace th {

/// Runs the routines of one scene. Each routine has an owner object; it is stopped when its owner asks
/// (`StopOwner`, from the owner being switched off or destroyed) and is never resumed once its owner is
/// gone. Resumption order is start order; a routine resumes at most once per `Tick`.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Takes the routine and runs it up to its first wait. Returns 0 if it finished at once.
    RoutineId Start(Routine routine, const Object* owner);
    void Stop(RoutineId id);
    void StopOwner(const Object* owner);
    /// The frame's routine step: resumes every routine whose wait is over.
    void Tick();
    size_t Count() const;

    double Now() const { return time_.Now(); }
    uint64_t Frame() const { return time_.FrameCount(); }

private:
    struct Entry {
        RoutineId id = 0;
        Routine::Handle handle = nullptr;
        const Object* owner = nullptr;
        LifeGuard guard;
        bool stopped = false;
        bool running = false;
    };
    bool Due(const Entry& e) const;
    void Resume(size_t index);
    void Compact();

    const Time& time_;
    std::vector<Entry> entries_;
    RoutineId nextId_ = 1;
    int tickDepth_ = 0;
};

}  // namespace th
