#pragma once

#include <functional>
#include <utility>

#include "engine/tween/Interpolate.h"
#include "engine/tween/TweenGuard.h"
#include "engine/tween/TweenTrack.h"

namespace th {

/// Tweens any value reached through a getter/setter pair (float, glm::vec3 or Color), so that other
/// layers' objects (materials, UI images, counters) can be tweened without this layer knowing them.
/// The getter runs once when the tween starts; the setter every frame it advances. Neither runs once
/// `guard` reports its object gone.
template <class T>
class PropertyTrack final : public TweenTrack {
public:
    PropertyTrack(std::function<T()> getter, std::function<void(const T&)> setter, const T& end,
                  TweenGuard guard)
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(end), guard_(std::move(guard)) {}

    bool Alive() const override { return guard_.Alive(); }
    void Capture() override {
        if (getter_) {
            start_ = getter_();
        }
    }
    void Apply(float eased, float) override {
        if (setter_) {
            setter_(Interpolate(start_, end_, eased));
        }
    }
    bool Targets(const Object* target) const override { return guard_.Guards(target); }

private:
    std::function<T()> getter_;
    std::function<void(const T&)> setter_;
    T start_{};
    T end_;
    TweenGuard guard_;
};

}  // namespace th
