#pragma once

#include <cstdint>

#include "engine/core/Schema.h"

namespace game {

/// A soldier's current order. Also reachable as `People::PeopleState`.
enum class PeopleState : int32_t {
    Attack = 0,       ///< going for its attack target: walk toward it, fight it when in range
    MoveToPoint = 1,  ///< walking to a point; stops 0.5 s after the order
};

}  // namespace game

template <>
struct th::EnumTraits<game::PeopleState> {
    static constexpr th::EnumEntry<game::PeopleState> entries[] = {
        {"Attack", game::PeopleState::Attack},
        {"MoveToPoint", game::PeopleState::MoveToPoint},
    };
};
