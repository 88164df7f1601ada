#pragma once

#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace th {

/// What a getter/setter tween depends on: nothing, or an engine object (the component that owns the
/// material or image being tweened). Once that object is destroyed the tween is killed quietly, before
/// its getter or setter could touch it. Converts implicitly from `const Object*` (null: unguarded) and
/// from `LifeGuard`.
class TweenGuard {
public:
    TweenGuard() = default;
    TweenGuard(const Object* object) : life_(object), object_(object), guarded_(object != nullptr) {}
    TweenGuard(LifeGuard life) : life_(std::move(life)), guarded_(true) {}

    bool Alive() const { return !guarded_ || life_.Alive(); }
    /// True if this guard was made from `object` and the object still exists. A guard made from a
    /// bare `LifeGuard` matches no object.
    bool Guards(const Object* object) const { return object && object == object_ && life_.Alive(); }

private:
    LifeGuard life_;
    const Object* object_ = nullptr;  // identity only, never dereferenced
    bool guarded_ = false;
};

}  // namespace th
