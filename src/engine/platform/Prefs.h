#pragma once

#include <cstdint>
#include <string_view>

namespace th {

/// The persistent integer key-value store that holds the player's progress and settings.
///
/// Reads never touch the disk and never fail: a missing key reads as the caller's default. Writes go to
/// memory at once and reach storage only at `Commit`, which the frame calls at its end and the app calls
/// on suspend and quit. Keys are arbitrary bytes, stored literally (quotes, SQL text and NUL included).
/// No method throws or reports failure to the caller; storage trouble is a logged warning and play goes
/// on from memory. Main thread only.
class Prefs {
public:
    virtual ~Prefs() = default;

    /// The stored value of `key`, or `defaultValue` when the key has none.
    virtual int32_t GetInt(std::string_view key, int32_t defaultValue) const = 0;
    /// Visible to every following read at once; stored at the next `Commit`.
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    /// Removes `key` (nothing happens when it has no value); removed from storage at the next `Commit`.
    virtual void DeleteKey(std::string_view key) = 0;
    /// Stores every change since the last successful commit, all or none. Cheap when nothing changed, so
    /// it may be called every frame.
    virtual void Commit() = 0;
};

}  // namespace th
