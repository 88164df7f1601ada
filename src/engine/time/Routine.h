#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>

namespace th {

class RoutineScheduler;
using RoutineId = uint64_t;

/// A resumable routine: a C++20 coroutine that waits with `co_await WaitSeconds{s}` (game seconds) or
/// `co_await WaitFrame{}` (until the next frame's routine step). Created suspended; a component starts
/// it with `StartRoutine`, which runs it at once up to its first wait.
class Routine {
public:
    enum class WaitKind { None, Seconds, Frame };
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        WaitKind wait = WaitKind::None;
        double wakeTime = 0.0;
        uint64_t suspendFrame = 0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// Hands the coroutine frame to the caller (the scheduler), leaving this empty.
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }
    bool Valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_ = nullptr;
};

/// Waits `seconds` of game time; resumes in the routine step of the first frame at or after that time.
struct WaitSeconds {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits until the routine step of the next frame (also while the time scale is 0).
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace th
