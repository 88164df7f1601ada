#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/anim/StateMachineBehaviour.h"

namespace th {

class DecodeContext;
class InstantiateContext;

/// Sets the checked designer fields of one behaviour entry on a fresh instance.
using AnimBehaviourFieldsApplier = std::function<void(StateMachineBehaviour&, InstantiateContext&)>;

/// A registered state behaviour class: how to make an instance and how to read the designer fields a
/// controller file gives it.
struct AnimBehaviourType {
    std::string name;
    std::function<std::unique_ptr<StateMachineBehaviour>()> create;
    /// Decodes the fields of one behaviour entry (every key but "type"); an empty applier after
    /// reporting the problems to the context.
    std::function<AnimBehaviourFieldsApplier(const nlohmann::json&, DecodeContext&, const std::string&)>
        decode;
};

}  // namespace th
