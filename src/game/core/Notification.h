#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace game {

/// A list of listeners told together, each with the same arguments (a label's "show this value").
///
/// A listener added with an owner is skipped once that owner has been destroyed, so a notification
/// never reaches a freed component. Listeners run in the order they were added. A listener added while
/// `Invoke` runs is first told by the next `Invoke`. Main thread only.
template <class... Args>
class Notification {
public:
    using Listener = std::function<void(Args...)>;

    /// Appends `fn`; it is told until `owner` (when given) is destroyed.
    void AddListener(const th::Object* owner, Listener fn) {
        entries_.push_back(
            std::make_shared<const Entry>(Entry{th::LifeGuard(owner), owner != nullptr, std::move(fn)}));
    }
    void AddListener(Listener fn) { AddListener(nullptr, std::move(fn)); }
    void RemoveAllListeners() { entries_.clear(); }

    /// True when at least one listener would be told now.
    bool HasListeners() const {
        for (const auto& e : entries_) {
            if (!e->guarded || e->owner.Alive()) {
                return true;
            }
        }
        return false;
    }

    /// Tells every live listener, in order. Allocates nothing.
    void Invoke(Args... args) const {
        // Listeners added meanwhile wait for the next call; indexing (not iterators) survives them.
        const size_t count = entries_.size();
        for (size_t i = 0; i < count && i < entries_.size(); ++i) {
            // Held so that a listener that clears this notification can finish running.
            const std::shared_ptr<const Entry> e = entries_[i];
            if (!e->guarded || e->owner.Alive()) {
                e->call(args...);
            }
        }
    }

private:
    struct Entry {
        th::LifeGuard owner;
        bool guarded = false;
        Listener call;
    };
    std::vector<std::shared_ptr<const Entry>> entries_;
};

}  // namespace game
