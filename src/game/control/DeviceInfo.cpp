/*
 * Maps the screen's height-to-width ratio to a device class through a chain of open ranges.
 */
#include "game/control/DeviceInfo.h"

#include "engine/render/Screen.h"

namespace game {

// A 1080 by 2340 screen gives about 2.167, hence `iPhoneX`; 1.5 lies in no range and falls through
// to the last return.
DeviceInfo::DeviceType DeviceInfo::Classify(float r) {
    if (r > 1.3f && r < 1.4f) {
        return DeviceType::iPad;
    }
    if (r > 1.7f && r < 1.8f) {
        return DeviceType::Normal;
    }
    if (r > 1.8f && r < 2.1f) {
        return DeviceType::AndroidNarrow;
    }
    if (r > 2.1f && r < 2.2f) {
        return DeviceType::iPhoneX;
    }
    if (r > 2.2f) {
        return DeviceType::SuperNarrow;
    }
    return DeviceType::Normal;
}

DeviceInfo::DeviceType DeviceInfo::CurrentDevice() {
    // The screen refuses sizes of 0, so the division is always defined.
    return Classify(static_cast<float>(th::Screen::Height()) / static_cast<float>(th::Screen::Width()));
}

}  // namespace game
