/*
 * Keeps the queue's items in a circular buffer: they sit at head_, head_ + 1 and so on, wrapping
 * at the ring's size, and count_ tells a full ring from an empty one.
 */
#include "game/services/PoolQueue.h"

#include <algorithm>
#include <string>

#include "engine/platform/Log.h"

namespace game {

void PoolQueue::Enqueue(th::Ref<th::Node> object) {
    if (count_ == ring_.size()) {
        std::vector<th::Ref<th::Node>> grown(std::max<size_t>(4, ring_.size() * 2));
        // Unwraps the items so that the front lands at 0: with size 4 and head_ 3, places 0 to 3
        // come from slots 3, 0, 1, 2.
        for (size_t i = 0; i < count_; ++i) {
            grown[i] = std::move(ring_[(head_ + i) % ring_.size()]);
        }
        ring_ = std::move(grown);
        head_ = 0;
    }
    ring_[(head_ + count_) % ring_.size()] = std::move(object);
    ++count_;
}

th::Ref<th::Node> PoolQueue::Dequeue() {
    if (count_ == 0) {
        return {};
    }
    th::Ref<th::Node> front = std::move(ring_[head_]);
    ring_[head_].Reset();
    head_ = (head_ + 1) % ring_.size();
    --count_;
    return front;
}

th::Node* PoolQueue::At(size_t index) const {
    if (index >= count_) {
        th::Log::Error("PoolQueue: index " + std::to_string(index) + " is out of range (count " +
                       std::to_string(count_) + ")");
        return nullptr;
    }
    return ring_[(head_ + index) % ring_.size()].Get();
}

}  // namespace game
