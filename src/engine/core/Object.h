#pragma once

#include <memory>

namespace th {

/// Shared liveness flag of one engine object. It outlives the object so that every `Ref` can tell that
/// its target is gone without touching freed memory.
struct ObjectLife {
    bool alive = true;
};

/// Base of `Node` and `Component`: owns the liveness flag that `Ref<T>` reads.
class Object {
public:
    Object() : life_(std::make_shared<ObjectLife>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<ObjectLife>& Life() const { return life_; }
    bool IsAlive() const { return life_->alive; }

private:
    std::shared_ptr<ObjectLife> life_;
};

}  // namespace th
