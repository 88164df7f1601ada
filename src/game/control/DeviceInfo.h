#pragma once

#include <cstdint>

namespace game {

/// Sorts the device into a screen class by the ratio height / width of the screen (`th::Screen`),
/// computed afresh on every call. Never instantiated.
class DeviceInfo {
public:
    enum class DeviceType : int32_t { iPad = 0, Normal = 1, AndroidNarrow = 2, iPhoneX = 3, SuperNarrow = 4 };

    DeviceInfo() = delete;

    /// The first class whose open range holds the ratio: iPad (1.3, 1.4), Normal (1.7, 1.8),
    /// AndroidNarrow (1.8, 2.1), iPhoneX (2.1, 2.2), SuperNarrow above 2.2; any other ratio (the bounds
    /// themselves, landscape screens) is Normal.
    static DeviceType CurrentDevice();
    /// The same classification of a given ratio (single precision, as the screen's is computed).
    static DeviceType Classify(float heightOverWidth);
};

}  // namespace game
