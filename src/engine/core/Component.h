#pragma once

#include <type_traits>

#include "engine/core/Object.h"
#include "engine/time/Routine.h"

namespace th {

class Node;
class Scene;
class Transform;
class Collider;
struct Collision;

/// Which hooks a component class overrides; the scene calls only those.
enum HookBits : unsigned {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookTrigger = 1u << 3,
    kHookCollision = 1u << 4,
};

/// Base of all behaviour. A component belongs to exactly one node for its whole life.
///
/// Hooks, in the order a component meets them (override them as public members):
/// - `Awake`: once, the first time its node is active in the hierarchy (at creation when it is).
///   Inside one template copy, every component's fields and references are set before the first Awake,
///   and Awake runs in creation order: node first, components in listed order, then children.
/// - `OnEnable` / `OnDisable`: every time the component becomes active and enabled / stops being so.
///   OnEnable follows Awake directly. OnDisable also runs before OnDestroy of an active component, and
///   stops every routine the component started.
/// - `Start`: once, at the start of the first frame after it was first enabled, before its first `Update`.
/// - `FixedUpdate`: every fixed step (0.02 s of game time), before the physics step.
/// - `Update`: once per frame, after the fixed steps.
/// - `LateUpdate`: once per frame, after timers, routines and tweens.
/// - `OnTriggerEnter` / `OnTriggerStay` / `OnTriggerExit` / `OnCollisionEnter`: after each physics step.
/// - `OnDestroy`: at the end of the frame in which it or its node was destroyed, if it was ever awoken.
/// Components created during a pass get their first `Update` in the next frame. A hook a class does not
/// override costs nothing per frame.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Node& GetNode() const { return *node_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// True between `OnEnable` and `OnDisable`.
    bool IsActiveAndEnabled() const { return enabledState_; }

    template <class T>
    T* GetComponent() const;

    /// Runs `routine` at once up to its first wait; later resumptions come in the frame's routine step.
    /// The routine stops when this component is switched off or destroyed. Refused (logged) while the
    /// component is not active and enabled.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}

    unsigned HookMask() const { return hookMask_; }

private:
    friend class Scene;
    friend class Node;
    Node* node_ = nullptr;
    unsigned hookMask_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledState_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool freed_ = false;  ///< its scene has let go of it; its memory goes at the end of the same sweep
};

/// The hooks that class T overrides (a name declared by T or a base between T and Component has a
/// member-pointer type other than Component's own).
template <class T>
constexpr unsigned HookMaskOf() {
    unsigned m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>)
        m |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
        m |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
        m |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)> ||
                  !std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)> ||
                  !std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>)
        m |= kHookTrigger;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)>)
        m |= kHookCollision;
    return m;
}

}  // namespace th
