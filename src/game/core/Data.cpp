#include "game/core/Data.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/Services.h"

namespace game {
namespace {

// The level index is 32-bit two's complement; the sum is formed unsigned so that crossing INT_MAX wraps
// instead of being undefined.
int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

int32_t Data::GetCoin() {
    return th::Services::GetPrefs().GetInt(COIN, 0);
}

bool Data::UpdateCoin(int32_t num) {
    // Formed in 64 bits, so that no sum wraps: a gain stops at INT32_MAX instead of turning the count
    // negative, and a payment can only end below zero, where it is refused.
    const int64_t sum = int64_t{GetCoin()} + num;
    if (num < 0 && sum < 0) {
        return false;
    }
    const int64_t saturated = std::min<int64_t>(sum, std::numeric_limits<int32_t>::max());
    th::Services::GetPrefs().SetInt(COIN, static_cast<int32_t>(saturated));
    return true;
}

bool Data::IsVibOn() {
    return th::Services::GetPrefs().GetInt(VIB, 1) == 1;
}

void Data::SetVib(bool isOpen) {
    th::Services::GetPrefs().SetInt(VIB, isOpen ? 1 : 0);
}

int32_t Data::GetCurLevel() {
    const int32_t level = th::Services::GetPrefs().GetInt(CUR_LEVEL, INIT_LEVEL);
    if (level >= 0) {
        return level;
    }
    th::Log::Warning("saved level index " + std::to_string(level) +
                     " is below 0; starting again from the tutorial");
    th::Services::GetPrefs().SetInt(CUR_LEVEL, INIT_LEVEL);
    return INIT_LEVEL;
}

void Data::UpLevel() {
    th::Services::GetPrefs().SetInt(CUR_LEVEL, WrappingAdd(GetCurLevel(), 1));
}

}  // namespace game
