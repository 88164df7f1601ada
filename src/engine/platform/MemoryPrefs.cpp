/*
 * Keeps integer prefs in a sorted map whose transparent comparator lets lookups take a string view
 * without building a string.
 */
#include "engine/platform/MemoryPrefs.h"

namespace th {

int32_t MemoryPrefs::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void MemoryPrefs::SetInt(std::string_view key, int32_t value) {
    // One search serves both cases: it finds the key itself or the position where it belongs,
    // which then serves as the insert hint.
    auto it = values_.lower_bound(key);
    if (it != values_.end() && it->first == key) {
        it->second = value;
    } else {
        values_.emplace_hint(it, std::string(key), value);
    }
}

bool MemoryPrefs::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void MemoryPrefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
    }
}

}  // namespace th
