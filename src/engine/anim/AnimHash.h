#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

namespace th {

/// Hash of a parameter or state name: 32-bit FNV-1a over the name's bytes, read as a signed int. The
/// same name gives the same hash on every machine and in every run, so callers may compute it once
/// (even at compile time) and keep it.
constexpr int AnimHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return std::bit_cast<int32_t>(h);
}

}  // namespace th
