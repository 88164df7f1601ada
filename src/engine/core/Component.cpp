/*
 * Forwards a component's requests to the scene, which it reaches through its node.
 */
#include "engine/core/Component.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"

namespace th {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return node_->GetTransform();
}
Scene& Component::GetScene() const {
    return node_->GetScene();
}

void Component::SetEnabled(bool enabled) {
    // A repeated call must not activate or deactivate the component twice.
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // Without a node there is no scene to tell; only the flag is kept.
    if (!node_) {
        return;
    }
    if (enabled) {
        node_->GetScene().ActivateComponent(this);
    } else {
        node_->GetScene().DeactivateComponent(this);
    }
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!enabledState_) {
        Log::Warning("A routine cannot start on '" + (node_ ? node_->Name() : std::string("?")) +
                     "' because the component is not active and enabled");
        return 0;
    }
    // Passing `this` as the owner is what lets `StopAllRoutines` find the routine later.
    return GetScene().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineId id) {
    GetScene().Routines().Stop(id);
}
void Component::StopAllRoutines() {
    GetScene().Routines().StopOwner(this);
}

}  // namespace th
