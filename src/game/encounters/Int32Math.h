#pragma once

#include <cstdint>

namespace game {

/// `value` reduced to 32 bits as two's complement: counts and coins wrap like the game's 32-bit
/// integers, and no signed overflow is ever left to the compiler.
constexpr int32_t WrapInt32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace game
