#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Ref.h"

namespace th {
class Node;
}

namespace game {

/// First-in-first-out queue of pooled objects, kept in a ring so that taking the front and appending
/// it to the end (the pool's only move during play) never allocates once the queue is filled.
class PoolQueue {
public:
    /// Appends at the end; grows the ring when full (only while the pool is built).
    void Enqueue(th::Ref<th::Node> object);
    /// Removes and returns the front; empty when the queue is.
    th::Ref<th::Node> Dequeue();
    size_t Count() const { return count_; }
    /// The object `index` places behind the front (0: the front), or null when it has been destroyed.
    /// An index out of range is a logged error and gives null.
    th::Node* At(size_t index) const;

private:
    std::vector<th::Ref<th::Node>> ring_;
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace game
