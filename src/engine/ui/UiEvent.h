#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "engine/core/Ref.h"

namespace th {

using ListenerId = uint32_t;

/// A list of callbacks run together (a button's click). Ids start at 1; 0 is never a listener.
///
/// A listener added with a guard object is skipped, and dropped, once that object is gone, so a
/// callback never reaches a destroyed page or component. While `Invoke` runs, listeners may add or
/// remove listeners: the ones added are first called by the next `Invoke`, the ones removed are not
/// called any more (a removed callback stays alive until the outermost `Invoke` returns, so a listener
/// that removes itself may go on using what it captured).
class UiEvent {
public:
    ListenerId AddListener(std::function<void()> fn);
    ListenerId AddListener(const Object* guard, std::function<void()> fn);
    /// False when no listener has this id.
    bool RemoveListener(ListenerId id);
    void RemoveAllListeners();
    /// Listeners not removed and whose guard, if any, is alive.
    int ListenerCount() const;
    void Invoke();

private:
    struct Entry {
        ListenerId id = 0;
        bool guarded = false;
        bool removed = false;
        LifeGuard guard;
        std::function<void()> fn;
    };
    void Compact();

    // A deque keeps an entry in place while one of its callbacks runs and adds another.
    std::deque<Entry> entries_;
    ListenerId nextId_ = 1;
    int invoking_ = 0;
};

}  // namespace th
