/*
 * Manages ownership of a coroutine frame and records in its promise what a suspended routine is
 * waiting for. A Routine destroys the frame it still holds when it is destroyed or assigned over;
 * a released one is left to the caller.
 */
#include "engine/time/Routine.h"

#include "engine/platform/Log.h"
#include "engine/time/RoutineScheduler.h"

namespace th {

// Logs and returns, so the coroutine goes on to its final suspend and the exception does not reach
// whoever resumed it.
void Routine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    // Without this check a self-move would destroy the frame and then lose the handle.
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) {
        handle_.destroy();
    }
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Seconds;
    // With the scheduler at 12.5 s, a wait of 2 s wakes at 14.5; with no scheduler set, time
    // counts from 0.
    p.wakeTime = (p.scheduler ? p.scheduler->Now() : 0.0) + seconds;
    p.suspendFrame = p.scheduler ? p.scheduler->Frame() : 0;
}

void WaitFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Frame;
    p.suspendFrame = p.scheduler ? p.scheduler->Frame() : 0;
}

}  // namespace th
