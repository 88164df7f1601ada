#pragma once

#include <memory>

#include "engine/anim/AnimBehaviourType.h"

namespace th {

/// One behaviour listed on a state: its class and the checked field values the controller gives it.
struct AnimBehaviourEntry {
    std::shared_ptr<const AnimBehaviourType> type;
    AnimBehaviourFieldsApplier fields;

    /// A fresh instance with the given fields set over the class defaults.
    std::unique_ptr<StateMachineBehaviour> Create(InstantiateContext& context) const {
        std::unique_ptr<StateMachineBehaviour> b = type->create();
        fields(*b, context);
        return b;
    }
};

}  // namespace th
