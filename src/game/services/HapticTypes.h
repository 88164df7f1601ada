#pragma once

#include <cstdint>

namespace game {

/// The haptic feedback kinds; `VibratorManager::Trigger` takes their numbers.
enum class HapticTypes : int32_t {
    Selection = 0,
    LightImpact = 1,
    MediumImpact = 2,
    HeavyImpact = 3,
    Success = 4,
    Warning = 5,
    Failure = 6,
};

}  // namespace game
