#pragma once

#include "game/services/DevKeys.h"

namespace game::testing {

/// Turns the development keys on for its lifetime, as `tidehop --dev` does.
struct DevKeysOn {
    DevKeysOn() { DevKeys::SetEnabled(true); }
    ~DevKeysOn() { DevKeys::SetEnabled(false); }
    DevKeysOn(const DevKeysOn&) = delete;
    DevKeysOn& operator=(const DevKeysOn&) = delete;
};

}  // namespace game::testing
