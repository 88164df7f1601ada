/*
 * Forwards calls on a handle to the tween it names. The tween is looked up anew through Resolve on
 * each use, so no Tween pointer is kept that could outlive its slot, and a failed lookup turns the
 * call into a no-op or a zero answer. Setters only write fields that the tween reads when it next
 * plays.
 */
#include "engine/tween/TweenHandle.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/platform/Log.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace th {

Tween* TweenHandle::Resolve() const {
    // The shared life record is tested before manager_ is used, because that pointer dangles once
    // the manager is destroyed.
    if (!manager_ || !managerLife_ || !managerLife_->alive) {
        return nullptr;
    }
    return manager_->Find(index_, generation_);
}

bool TweenHandle::IsActive() const {
    return Resolve() != nullptr;
}

bool TweenHandle::IsPlaying() const {
    const Tween* t = Resolve();
    if (!t) {
        return false;
    }
    // Only the outermost sequence's pause flag counts, since that is the one the manager checks.
    while (t->parent) {
        t = t->parent;
    }
    return !t->paused;
}

double TweenHandle::Elapsed() const {
    const Tween* t = Resolve();
    return t ? t->elapsed : 0.0;
}

int TweenHandle::CompletedLoops() const {
    const Tween* t = Resolve();
    return t ? t->completedLoops : 0;
}

TweenHandle& TweenHandle::Pause() {
    if (Tween* t = Resolve()) {
        t->paused = true;
    }
    return *this;
}

TweenHandle& TweenHandle::Play() {
    if (Tween* t = Resolve()) {
        t->paused = false;
    }
    return *this;
}

void TweenHandle::Kill(bool complete) {
    if (Tween* t = Resolve()) {
        t->Kill(complete);
    }
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (Tween* t = Resolve()) {
        // So -5 becomes -1 and 0 becomes 1.
        t->loops = loops < 0 ? -1 : std::max(1, loops);
        t->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    const int index = static_cast<int>(ease);
    // InOutBounce is the upper bound; an enumerator added after it would be refused here.
    if (index < 0 || index > static_cast<int>(Ease::InOutBounce)) {
        Log::Error("TweenHandle::SetEase: unknown ease " + std::to_string(index) + ", ease kept");
        return *this;
    }
    if (Tween* t = Resolve()) {
        t->ease = ease;
    }
    return *this;
}

TweenHandle& TweenHandle::SetDelay(double seconds) {
    Tween* t = Resolve();
    // Changing the delay later would shift the position, which is elapsed minus delay, and make
    // the value jump.
    if (t && !t->started) {
        t->delay = std::max(0.0, seconds);
    }
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (Tween* t = Resolve()) {
        t->onComplete = std::move(callback);
    }
    return *this;
}

TweenHandle& TweenHandle::OnStepComplete(std::function<void()> callback) {
    if (Tween* t = Resolve()) {
        t->onStepComplete = std::move(callback);
    }
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> callback) {
    if (Tween* t = Resolve()) {
        t->onUpdate = std::move(callback);
    }
    return *this;
}

}  // namespace th
