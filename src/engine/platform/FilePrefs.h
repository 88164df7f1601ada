#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/platform/Prefs.h"

namespace th {

/// Prefs kept in one small binary file, written whole at each commit that has changes. The browser
/// build keeps that file in a folder mirrored to the browser's persistent storage, so it needs no
/// database engine; `SetPersistHook` tells that storage to take the new file.
///
/// File: the 4 bytes "THP1", the entry count (u32), then per entry the key length (u32), the key's
/// bytes as given and the value (i32), all little-endian, keys in byte order. A commit writes
/// `<file>.tmp` and renames it over the file, so a failed write leaves the last good file.
///
/// Storage trouble never reaches the caller:
/// - A file that is not of this form (wrong magic, truncated, trailing bytes, a length past the end) is
///   renamed to `<file>.corrupt-N`, N the lowest free number from 1; a warning names both paths and
///   play starts from defaults. Nothing is deleted.
/// - A file that cannot be read, or a folder that cannot be made: a warning names the path and play
///   goes on in memory only (`IsPersistent()` false, `Commit` stores nothing).
/// - A commit that cannot be written: the changes stay pending for the next commit; one warning when
///   commits start failing and one line when they succeed again, not one a frame.
/// Main thread only.
class FilePrefs : public Prefs {
public:
    /// Called after each commit that wrote the file.
    using PersistHook = std::function<void()>;

    /// Opens `file` (missing: no keys yet), making its directory when missing. An empty path keeps
    /// everything in memory.
    explicit FilePrefs(std::filesystem::path file);
    ~FilePrefs() override;
    FilePrefs(const FilePrefs&) = delete;
    FilePrefs& operator=(const FilePrefs&) = delete;

    int32_t GetInt(std::string_view key, int32_t defaultValue) const override;
    void SetInt(std::string_view key, int32_t value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void Commit() override;

    void SetPersistHook(PersistHook hook) { persist_ = std::move(hook); }
    /// False when play goes on in memory only (see the class notes).
    bool IsPersistent() const { return persistent_; }
    /// True while changes wait for a commit that succeeds.
    bool HasPending() const { return dirty_; }
    const std::filesystem::path& File() const { return file_; }

private:
    enum class LoadResult { Ok, Missing, Corrupt, Unreadable };

    LoadResult Load();
    bool Write() const;
    void MoveAside();

    std::filesystem::path file_;
    std::map<std::string, int32_t, std::less<>> values_;
    PersistHook persist_;
    bool persistent_ = false;
    bool dirty_ = false;
    bool commitFailing_ = false;
};

}  // namespace th
