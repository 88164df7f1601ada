#pragma once

#include <string>

namespace th {

/// The name of the device model the game runs on, as the platform reports it ("iPad7,1" on a tablet of
/// that model; "Desktop" on desktop, the default). The app or a test sets it before the game reads it.
/// Main thread only.
class DeviceModel {
public:
    static std::string Name();
    static void SetName(std::string name);
};

}  // namespace th
