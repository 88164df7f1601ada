#pragma once

#include <cstdint>

#include "engine/core/Schema.h"

namespace game {

/// What a multiplier gate does to a crowd of n soldiers with its operand v.
enum class MultipleType : int32_t {
    Add = 0,       ///< n + v
    Sub = 1,       ///< n - v, but 0 when v > n
    Multiply = 2,  ///< n * v
};

}  // namespace game

template <>
struct th::EnumTraits<game::MultipleType> {
    static constexpr th::EnumEntry<game::MultipleType> entries[] = {
        {"Add", game::MultipleType::Add},
        {"Sub", game::MultipleType::Sub},
        {"Multiply", game::MultipleType::Multiply},
    };
};
