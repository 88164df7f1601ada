/*
 * Keeps callbacks in the order they were added and runs them in that order. Removal only marks an
 * entry; Compact erases the marked ones once no Invoke is running.
 */
#include "engine/ui/UiEvent.h"

#include <algorithm>

namespace th {

ListenerId UiEvent::AddListener(std::function<void()> fn) {
    Entry& e = entries_.emplace_back();
    e.id = nextId_++;
    e.fn = std::move(fn);
    return e.id;
}

ListenerId UiEvent::AddListener(const Object* guard, std::function<void()> fn) {
    const ListenerId id = AddListener(std::move(fn));
    // A separate flag, so that an entry added without a guard is not mistaken for one whose guard
    // has died.
    entries_.back().guarded = true;
    entries_.back().guard = LifeGuard(guard);
    return id;
}

bool UiEvent::RemoveListener(ListenerId id) {
    for (Entry& e : entries_) {
        if (e.id == id && !e.removed) {
            e.removed = true;
            Compact();
            return true;
        }
    }
    return false;
}

void UiEvent::RemoveAllListeners() {
    for (Entry& e : entries_) {
        e.removed = true;
    }
    Compact();
}

int UiEvent::ListenerCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
        return !e.removed && (!e.guarded || e.guard.Alive());
    }));
}

void UiEvent::Invoke() {
    ++invoking_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (e.removed) {
            continue;
        }
        if (e.guarded && !e.guard.Alive()) {
            e.removed = true;
            continue;
        }
        if (e.fn) {
            e.fn();
        }
    }
    --invoking_;
    Compact();
}

void UiEvent::Compact() {
    // With one Invoke nested in another the counter goes 1, 2, 1, 0, so only the outermost erases.
    // Erasing sooner would shift the indices its loop still walks.
    if (invoking_ > 0) {
        return;
    }
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

}  // namespace th
