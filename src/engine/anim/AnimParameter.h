#pragma once

#include <cstdint>
#include <string>

namespace th {

enum class AnimParameterType { Bool, Trigger, Float, Int };

/// A parameter of a controller: the value game code sets and transition conditions read. Each animator
/// starts with the defaults; a trigger starts unset.
struct AnimParameter {
    std::string name;
    int hash = 0;  ///< AnimHash(name)
    AnimParameterType type = AnimParameterType::Bool;
    bool defaultBool = false;
    float defaultFloat = 0.0f;
    int32_t defaultInt = 0;
};

}  // namespace th
