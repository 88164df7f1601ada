#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/platform/Prefs.h"

namespace th {

/// Prefs that live only as long as the object: for tests and for play without a data dir.
/// `Commit` stores nothing; it is counted so that tests can see when the frame committed.
class MemoryPrefs : public Prefs {
public:
    int32_t GetInt(std::string_view key, int32_t defaultValue) const override;
    void SetInt(std::string_view key, int32_t value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void Commit() override { ++commitCount_; }

    /// Number of `Commit` calls so far.
    int CommitCount() const { return commitCount_; }
    /// Removes every key (the commit count stays).
    void Clear() { values_.clear(); }

private:
    std::map<std::string, int32_t, std::less<>> values_;
    int commitCount_ = 0;
};

}  // namespace th
