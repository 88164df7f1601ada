/*
 * Checks that the device name starts as "Desktop" and can be replaced.
 */
#include "engine/platform/DeviceModel.h"

#include <gtest/gtest.h>

namespace th {
namespace {

TEST(DeviceModelTest, DesktopUntilSetOtherwise) {
    EXPECT_EQ(DeviceModel::Name(), "Desktop");
    DeviceModel::SetName("iPad7,1");
    EXPECT_EQ(DeviceModel::Name(), "iPad7,1");
    // The name is shared by the whole process, so the default is put back for later tests.
    DeviceModel::SetName("Desktop");
}

}  // namespace
}  // namespace th
