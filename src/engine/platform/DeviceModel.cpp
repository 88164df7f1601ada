/*
 * Holds one process-wide device name in a function-local static, created as "Desktop" on first
 * use.
 */
#include "engine/platform/DeviceModel.h"

namespace th {
namespace {

std::string& Current() {
    static std::string name = "Desktop";
    return name;
}

}  // namespace

std::string DeviceModel::Name() {
    return Current();
}
void DeviceModel::SetName(std::string name) {
    Current() = std::move(name);
}

}  // namespace th
