#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace th {

/// Prefs kept in one SQLite file with the table `prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)`.
///
/// Opening loads every row into memory and every read is served from there. Changes stay in memory
/// until `Commit`, which writes them all in one transaction through statements prepared at open, so a
/// commit in steady play (keys already known) allocates nothing on our side. The destructor commits.
/// A committed change survives a crash of the game; a power cut may lose the last commits, never the
/// file (the file is in write-ahead-log mode, synced at checkpoints rather than at every commit).
///
/// The file is the game's own and is treated as untrusted input:
/// - It is made 0600 when missing (SQLite gives its companions the same mode), and a file that is a
///   symbolic link is never followed: a warning names it, it is left alone and play goes on in memory.
/// - The connection runs with SQLite's defensive settings: no triggers, no views, no untrusted schema
///   functions, no extensions, no writes to the schema by hand. A file whose schema is anything but the
///   one table above (other tables, indexes, triggers or views beside or instead of it) is not ours and
///   is moved aside as a damaged one is.
///
/// Storage trouble never reaches the caller:
/// - A file that is not a database, fails SQLite's quick check or whose schema is not ours is renamed
///   to `<file>.corrupt-N`, N the lowest free number from 1, together with its `-wal`, `-shm` and
///   `-journal` files. Nothing is deleted. A warning names both paths and play starts from defaults in
///   a fresh file.
/// - A file that can be read but not written (a read-only mount or file, a full disk): its values are
///   read, a warning names it and says that progress will not be kept, and play goes on from them in
///   memory (`IsReadOnly()`; `IsPersistent()` is false and `Commit` stores nothing).
/// - A file that cannot be opened or read (missing permission, a directory that cannot be made, a lock
///   held by another process while opening): a warning names the path, the file is left as it is and
///   play goes on in memory only from defaults.
/// - A commit that fails (disk full, file locked by another process): the transaction is rolled back
///   whole, every change stays pending and is written by the next commit. One warning is logged when
///   commits start failing and one line when they succeed again, not one a frame. `Stored` still tells
///   what the file holds.
/// - A row whose value is not a 32-bit integer is skipped with a warning; its key reads as the default.
/// Main thread only.
class SqlitePrefs : public Prefs {
public:
    /// Opens or creates `file`, making its directory when missing. An empty path keeps everything in memory.
    explicit SqlitePrefs(std::filesystem::path file);
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    int32_t GetInt(std::string_view key, int32_t defaultValue) const override;
    void SetInt(std::string_view key, int32_t value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void Commit() override;

    /// False when play goes on in memory only (see the class notes).
    bool IsPersistent() const { return db_ != nullptr; }
    /// True when the values were read from a file that cannot be written; nothing will be stored.
    bool IsReadOnly() const { return readOnly_; }
    /// What the file holds for `key`: the value read at open or last committed; empty when the file
    /// holds none (or there is no file).
    std::optional<int32_t> Stored(std::string_view key) const;
    /// Number of keys set or deleted since the last successful commit.
    size_t PendingChanges() const { return dirty_.size(); }
    const std::filesystem::path& File() const { return file_; }

private:
    struct Entry {
        int32_t value = 0;
        bool present = false;           ///< false: deleted, and the delete is still to be written
        bool dirty = false;             ///< listed in `dirty_`
        std::optional<int32_t> stored;  ///< what the file holds for the key
    };
    using Cache = std::map<std::string, Entry, std::less<>>;

    enum class OpenResult { Ok, Corrupt, Unusable };
    enum class Access {
        ReadWrite,
        ReadOnly,        ///< the file as SQLite reads it, write-ahead log included
        ReadOnlyMemory,  ///< the same with the log's index rebuilt in our memory, not the `-shm` file
        Immutable,       ///< the main file alone, for a medium where SQLite cannot keep its shared memory
    };

    OpenResult TryOpen(Access access);
    bool ReadWithoutWriting();
    OpenResult CheckContents(bool& needsTable);
    OpenResult LoadRows();
    bool Prepare(const char* sql, sqlite3_stmt*& statement);
    bool Step(sqlite3_stmt* statement);
    bool WriteDirty();
    void Rollback();
    void SettleDirty(bool written);
    void MarkDirty(Cache::iterator it);
    OpenResult Failure(int resultCode);
    void CloseDatabase();
    std::string FileText() const;

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    Cache cache_;
    std::vector<Cache::iterator> dirty_;  ///< each changed entry once, in order of first change
    std::string problem_;                 ///< what went wrong last, for the warning
    bool commitFailing_ = false;
    bool readOnly_ = false;
};

}  // namespace th
