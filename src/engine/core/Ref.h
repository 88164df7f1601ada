#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace th {

/// The one way to hold a node or component across frames. A `Ref` reads as empty once its target has
/// been destroyed (at the end of the frame in which `Destroy` was called) and never dangles.
/// Copying a `Ref` never allocates.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target), life_(target ? target->Life() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : target_(other.Get()), life_(other.Get() ? other.Get()->Life() : nullptr) {}

    /// The target, or null when empty or destroyed.
    T* Get() const { return (life_ && life_->alive) ? target_ : nullptr; }
    /// Callers check the `Ref` first; dereferencing an empty one is a fault of the caller.
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() {
        target_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T* target_ = nullptr;
    std::shared_ptr<ObjectLife> life_;
};

/// A plain liveness guard for callbacks: true while the object it was made from exists.
class LifeGuard {
public:
    LifeGuard() = default;
    explicit LifeGuard(const Object* object) : life_(object ? object->Life() : nullptr) {}
    bool Alive() const { return life_ && life_->alive; }

private:
    std::shared_ptr<ObjectLife> life_;
};

}  // namespace th
