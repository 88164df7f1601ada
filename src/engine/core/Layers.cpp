/*
 * Keeps 32 layer names in one function-local static table and translates between names and
 * indices. Define and Reset write the table, IndexOf and NameOf read it, and Mask builds on
 * IndexOf to turn names into bits. There is no locking around the table.
 */
#include "engine/core/Layers.h"

#include <array>

#include "engine/platform/Log.h"

namespace th {
namespace {
std::array<std::string, Layers::kCount>& Table() {
    static std::array<std::string, Layers::kCount> table = [] {
        std::array<std::string, Layers::kCount> t;
        t[0] = "Default";
        return t;
    }();
    return table;
}
}  // namespace

void Layers::Define(int index, std::string name) {
    if (index < 0 || index >= kCount) {
        Log::Error("Layers: index " + std::to_string(index) + " is outside 0..31");
        return;
    }
    Table()[static_cast<size_t>(index)] = std::move(name);
}

int Layers::IndexOf(std::string_view name) {
    // Undefined slots hold an empty string, so an empty name would otherwise match the first free
    // slot.
    if (name.empty()) {
        return -1;
    }
    const auto& t = Table();
    for (int i = 0; i < kCount; ++i) {
        if (t[static_cast<size_t>(i)] == name) {
            return i;
        }
    }
    return -1;
}

const std::string& Layers::NameOf(int index) {
    static const std::string empty;
    if (index < 0 || index >= kCount) {
        return empty;
    }
    return Table()[static_cast<size_t>(index)];
}

uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        const int i = IndexOf(n);
        if (i < 0) {
            Log::Error("Layers: no layer named '" + std::string(n) + "'");
            continue;
        }
        // Bit i stands for layer i, so layers 0 and 3 give 1 | 8 = 9. The literal is unsigned
        // because index 31 needs the top bit.
        mask |= 1u << i;
    }
    return mask;
}

void Layers::Reset() {
    auto& t = Table();
    for (auto& n : t) {
        n.clear();
    }
    t[0] = "Default";
}

}  // namespace th
