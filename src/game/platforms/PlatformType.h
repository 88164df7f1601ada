#pragma once

#include <cstdint>

#include "engine/core/Schema.h"

namespace game {

/// What kind of platform a `BasePlatform` is. `BasePlatform::PlatformType` names the same type.
enum class PlatformType : int32_t {
    Boss = 0,    ///< the single platform that ends the level (`BossPlatfrom`)
    Normal = 1,  ///< an ordinary floating platform (`Platform`)
};

}  // namespace game

template <>
struct th::EnumTraits<game::PlatformType> {
    static constexpr th::EnumEntry<game::PlatformType> entries[] = {
        {"Boss", game::PlatformType::Boss},
        {"Normal", game::PlatformType::Normal},
    };
};
