/*
 * Creates tweens, stores them in reusable slots and advances them once per tween step. The
 * factories for nodes check the node, build a track and pass it to Add, which takes a slot from
 * Allocate and returns a handle made of slot index and generation. order_ lists tweens in order of
 * creation, and OnTweenStep plays them by the frame's delta time before it frees the ended ones.
 * Freeing raises the slot's generation, so old handles no longer find anything. Callbacks may
 * create tweens while a loop is running, which is why the loops that play or kill go by index.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "engine/tween/JumpTrack.h"
#include "engine/tween/NodeVectorTrack.h"
#include "engine/tween/PropertyTrack.h"
#include "engine/tween/RotateTrack.h"
#include "engine/tween/ShakeTrack.h"
#include "engine/tween/Tween.h"

namespace th {
namespace {

using Property = NodeVectorTrack::Property;

// `what` names the public call in the log. Callers then return an empty handle, on which chained
// setters do nothing.
bool HasNode(const Node* node, const char* what) {
    if (!node) {
        Log::Error(std::string("TweenManager::") + what + ": no node to tween");
    }
    return node != nullptr;
}

// True if the tween or a sequence around it has ended.
bool Gone(const Tween* t) {
    // Killing a sequence does not flag its children, so the parents have to be checked too.
    for (; t; t = t->parent) {
        if (t->dead) {
            return true;
        }
    }
    return false;
}

}  // namespace

TweenManager::TweenManager(Scene& scene) : scene_(scene), life_(std::make_shared<ObjectLife>()) {}

TweenManager::~TweenManager() {
    // Handles share this record and may outlive the manager; the flag tells them to stop using
    // their manager pointer.
    life_->alive = false;
}

Tween* TweenManager::Find(uint32_t index, uint32_t generation) const {
    if (index >= slots_.size()) {
        return nullptr;
    }
    Tween* t = slots_[index].get();
    // A handle made at generation 5 fails here once the slot has been freed and stands at 6, even
    // if another tween uses it now.
    return t->inUse && t->generation == generation && !Gone(t) ? t : nullptr;
}

Tween& TweenManager::Allocate() {
    Tween* t = nullptr;
    if (!freeSlots_.empty()) {
        t = slots_[freeSlots_.back()].get();
        freeSlots_.pop_back();
    } else {
        // Each tween is allocated by itself, so pointers in order_, parent and items stay valid
        // when slots_ grows.
        slots_.push_back(std::make_unique<Tween>());
        t = slots_.back().get();
        t->index = static_cast<uint32_t>(slots_.size() - 1);
        // Room for every slot to be free at once, so that freeing never allocates.
        freeSlots_.reserve(slots_.capacity());
    }
    t->inUse = true;
    order_.push_back(t);
    return *t;
}

TweenHandle TweenManager::HandleOf(const Tween& tween) {
    return {this, life_, tween.index, tween.generation};
}

TweenHandle TweenManager::Add(std::unique_ptr<TweenTrack> track, double duration) {
    Tween& t = Allocate();
    t.track = std::move(track);
    // A negative duration becomes 0, which makes the tween set its end value and complete as soon
    // as it starts.
    t.duration = std::max(0.0, duration);
    return HandleOf(t);
}

// Children are freed with their sequence, before Clear drops the items that point to them. This
// must leave order_ alone, because OnTweenStep calls it while erasing from that list.
void TweenManager::Free(Tween& tween) {
    for (Tween::Item& item : tween.items) {
        if (item.child) {
            Free(*item.child);
        }
    }
    tween.Clear();
    tween.inUse = false;
    // Works because Clear keeps the old generation; from here on, handles to the ended tween
    // resolve to null.
    ++tween.generation;
    freeSlots_.push_back(tween.index);
}

TweenHandle TweenManager::Move(Node* node, const glm::vec3& end, double duration) {
    if (!HasNode(node, "Move")) {
        return {};
    }
    return Add(std::make_unique<NodeVectorTrack>(*node, Property::Position, end), duration);
}

TweenHandle TweenManager::MoveX(Node* node, float x, double duration) {
    if (!HasNode(node, "MoveX")) {
        return {};
    }
    // The last argument goes with the axis, 1 here, 2 in MoveY and 4 in MoveZ, and must agree with
    // the one component of the vector that is filled in.
    return Add(std::make_unique<NodeVectorTrack>(*node, Property::Position, glm::vec3(x, 0, 0), 1u),
               duration);
}

TweenHandle TweenManager::MoveY(Node* node, float y, double duration) {
    if (!HasNode(node, "MoveY")) {
        return {};
    }
    return Add(std::make_unique<NodeVectorTrack>(*node, Property::Position, glm::vec3(0, y, 0), 2u),
               duration);
}

TweenHandle TweenManager::MoveZ(Node* node, float z, double duration) {
    if (!HasNode(node, "MoveZ")) {
        return {};
    }
    return Add(std::make_unique<NodeVectorTrack>(*node, Property::Position, glm::vec3(0, 0, z), 4u),
               duration);
}

TweenHandle TweenManager::LocalMove(Node* node, const glm::vec3& end, double duration) {
    if (!HasNode(node, "LocalMove")) {
        return {};
    }
    // Uses the same track class as Move; the property passed in decides which value of the node is
    // tweened.
    return Add(std::make_unique<NodeVectorTrack>(*node, Property::LocalPosition, end), duration);
}

TweenHandle TweenManager::LocalMoveX(Node* node, float x, double duration) {
    if (!HasNode(node, "LocalMoveX")) {
        return {};
    }
    return Add(std::make_unique<NodeVectorTrack>(*node, Property::LocalPosition, glm::vec3(x, 0, 0), 1u),
               duration);
}

TweenHandle TweenManager::LocalMoveY(Node* node, float y, double duration) {
    if (!HasNode(node, "LocalMoveY")) {
        return {};
    }
    return Add(std::make_unique<NodeVectorTrack>(*node, Property::LocalPosition, glm::vec3(0, y, 0), 2u),
               duration);
}

TweenHandle TweenManager::LocalMoveZ(Node* node, float z, double duration) {
    if (!HasNode(node, "LocalMoveZ")) {
        return {};
    }
    return Add(std::make_unique<NodeVectorTrack>(*node, Property::LocalPosition, glm::vec3(0, 0, z), 4u),
               duration);
}

TweenHandle TweenManager::Jump(Node* node, const glm::vec3& end, float height, int jumps, double duration) {
    if (!HasNode(node, "Jump")) {
        return {};
    }
    return Add(std::make_unique<JumpTrack>(*node, end, height, jumps), duration);
}

TweenHandle TweenManager::Rotate(Node* node, const glm::vec3& endDegrees, double duration, RotateMode mode) {
    if (!HasNode(node, "Rotate")) {
        return {};
    }
    // The flag after the node is the only difference from LocalRotate, which passes true.
    return Add(std::make_unique<RotateTrack>(*node, false, endDegrees, mode), duration);
}

TweenHandle TweenManager::LocalRotate(Node* node, const glm::vec3& endDegrees, double duration,
                                      RotateMode mode) {
    if (!HasNode(node, "LocalRotate")) {
        return {};
    }
    return Add(std::make_unique<RotateTrack>(*node, true, endDegrees, mode), duration);
}

TweenHandle TweenManager::Scale(Node* node, const glm::vec3& end, double duration) {
    if (!HasNode(node, "Scale")) {
        return {};
    }
    return Add(std::make_unique<NodeVectorTrack>(*node, Property::LocalScale, end), duration);
}

TweenHandle TweenManager::Scale(Node* node, float end, double duration) {
    // A factor of 2 becomes (2, 2, 2). The null check and its log message are left to the other
    // overload.
    return Scale(node, glm::vec3(end), duration);
}

TweenHandle TweenManager::Shake(Node* node, double duration, const ShakeSettings& settings) {
    if (!HasNode(node, "Shake")) {
        return {};
    }
    // The manager's generator is drawn from only when no seed was given, so a seeded shake does
    // not change the shakes that follow. A given seed of 0 is used as it is.
    const uint32_t seed = settings.seed ? *settings.seed : static_cast<uint32_t>(random_());
    // Clamped here as well as in Add, because the track works out its number of turning points
    // from the duration: a vibrato of 10 over 0.5 s gives 5.
    return Add(std::make_unique<ShakeTrack>(*node, std::max(0.0, duration), settings, seed), duration);
}

TweenHandle TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float end,
                             double duration, TweenGuard guard) {
    // The track stores a setter taking const T& for every T; a float setter is wrapped once here.
    std::function<void(const float&)> set;
    // An empty setter stays empty; wrapped, it would look like a set function and throw when
    // called.
    if (setter) {
        set = [s = std::move(setter)](const float& v) { s(v); };
    }
    return Add(
        std::make_unique<PropertyTrack<float>>(std::move(getter), std::move(set), end, std::move(guard)),
        duration);
}

TweenHandle TweenManager::To(std::function<glm::vec3()> getter, std::function<void(const glm::vec3&)> setter,
                             const glm::vec3& end, double duration, TweenGuard guard) {
    return Add(std::make_unique<PropertyTrack<glm::vec3>>(std::move(getter), std::move(setter), end,
                                                          std::move(guard)),
               duration);
}

TweenHandle TweenManager::To(std::function<Color()> getter, std::function<void(const Color&)> setter,
                             const Color& end, double duration, TweenGuard guard) {
    return Add(
        std::make_unique<PropertyTrack<Color>>(std::move(getter), std::move(setter), end, std::move(guard)),
        duration);
}

TweenHandle TweenManager::Value(float from, float to, double duration, std::function<void(float)> setter,
                                TweenGuard guard) {
    // The start value is captured by copy, since the getter runs after this call has returned. As
    // it is constant, every restart begins at `from` again.
    return To([from] { return from; }, std::move(setter), to, duration, std::move(guard));
}

Sequence TweenManager::CreateSequence() {
    // A tween without a track is a sequence. Its length is 0 until something is added, so an empty
    // one completes when it starts.
    return Sequence(HandleOf(Allocate()));
}

int TweenManager::KillTweensOf(const Object* target, bool complete) {
    if (!target) {
        return 0;
    }
    int killed = 0;
    // Index loop: completing a tween runs callbacks, which may make new tweens (and grow slots_).
    for (size_t i = 0; i < slots_.size(); ++i) {
        Tween* t = slots_[i].get();
        // Sequences have no track and never match themselves; their children are matched one by
        // one. Killing a child leaves the rest of its sequence playing, as dead children are
        // skipped there.
        if (t->inUse && !Gone(t) && t->track && t->track->Targets(target)) {
            t->Kill(complete);
            ++killed;
        }
    }
    return killed;
}

void TweenManager::KillAll(bool complete) {
    // The size is read again on every turn, so tweens created by callbacks during the loop are
    // ended too.
    for (size_t i = 0; i < order_.size(); ++i) {
        // Children need no kill of their own, because Find treats a tween inside a dead sequence
        // as gone.
        if (!order_[i]->parent) {
            order_[i]->Kill(complete);
        }
    }
}

int TweenManager::ActiveCount() const {
    // Paused tweens and those waiting out a delay count; a sequence counts as one, whatever it
    // contains.
    return static_cast<int>(
        std::count_if(order_.begin(), order_.end(), [](const Tween* t) { return !t->parent && !t->dead; }));
}

void TweenManager::OnTweenStep() {
    const double dt = scene_.GetTime().DeltaTime();
    // Tweens made by callbacks during this loop are appended beyond `count` and wait for the next frame.
    const size_t count = order_.size();
    // With no game time passing nothing plays and no callback fires, but ended tweens are still
    // freed below.
    if (dt > 0.0) {
        for (size_t i = 0; i < count; ++i) {
            Tween* t = order_[i];
            // A child can still be listed here in the step after it was added to a sequence;
            // playing it here too would advance it twice.
            if (t->dead || t->parent) {
                continue;
            }
            // Paused ones too: a tween whose target is gone can never play again, and kept it would
            // hold its slot for ever (one per destroyed label, level after level).
            if (!t->TargetsAlive()) {
                // Only the flag is set, so no callback runs, and the slot is freed further down in
                // this same step.
                t->dead = true;
                continue;
            }
            if (!t->paused) {
                // Play takes the new total time, not the step: at 0.5 s elapsed, a step of 0.02
                // passes 0.52.
                t->Play(t->elapsed + dt);
            }
        }
    }
    // Ended tweens are freed here, never while a callback could still be running inside them.
    std::erase_if(order_, [this](Tween* t) {
        if (t->dead && !t->parent) {
            Free(*t);
            return true;
        }
        return t->parent != nullptr;
    });
}

}  // namespace th
