#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace th {

/// The process-wide table of the 32 physics layer names. Layer 0 is always "Default"; the others are
/// defined from the physics settings file at start.
class Layers {
public:
    static constexpr int kCount = 32;
    /// Names index `index` (0..31); an empty name frees it. Out-of-range indices are a logged error.
    static void Define(int index, std::string name);
    /// Index of `name`, or -1 when no layer has that name.
    static int IndexOf(std::string_view name);
    /// Name of layer `index`, empty when undefined or out of range.
    static const std::string& NameOf(int index);
    /// Bit mask of the named layers; unknown names are a logged error and add nothing.
    static uint32_t Mask(std::initializer_list<std::string_view> names);
    /// Every layer but layer 0 undefined again (tests).
    static void Reset();
};

}  // namespace th
