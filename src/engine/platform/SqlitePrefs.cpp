#include "engine/platform/SqlitePrefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

namespace th {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kRemove = "DELETE FROM prefs WHERE key = ?1";
// IMMEDIATE takes the write lock up front, so a file locked by someone else fails here, before any write.
constexpr const char* kBegin = "BEGIN IMMEDIATE";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";

// The companions SQLite keeps beside a database; they belong to it and must move with it, or SQLite
// would replay a stale journal into the fresh file that takes its name.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
constexpr int kMaxAsideNumber = 1000;

bool IsCorruption(int resultCode) {
    int primary = resultCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

/// Renames `file` and its companions to the lowest free `<file>.corrupt-N`; nothing is overwritten.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    for (int n = 1; n <= kMaxAsideNumber; ++n) {
        fs::path target = WithSuffix(file, ".corrupt-" + std::to_string(n));
        bool taken = Exists(target);
        for (const char* companion : kCompanions) {
            taken = taken || Exists(WithSuffix(target, companion));
        }
        if (taken) {
            continue;
        }
        std::error_code ec;
        fs::rename(file, target, ec);
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
        for (const char* companion : kCompanions) {
            fs::path from = WithSuffix(file, companion);
            if (!Exists(from)) {
                continue;
            }
            fs::rename(from, WithSuffix(target, companion), ec);
            if (ec) {
                Log::Warning("prefs: could not move '" + from.string() + "' beside '" + target.string() +
                             "': " + ec.message());
            }
        }
        return target;
    }
    error = "every name up to .corrupt-" + std::to_string(kMaxAsideNumber) + " is taken";
    return std::nullopt;
}

/// `path` as the path of an SQLite URI: every byte but unreserved ones and '/' percent-encoded, so that
/// no '?', '#' or '%' in a folder name can add a parameter.
std::string UriPath(const fs::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

/// SQLite's settings for a file that may have been written by anyone: nothing in it can run code on our
/// statements or change how they behave.
void MakeDefensive(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
}

bool SameText(const unsigned char* text, const char* expected) {
    return text != nullptr && sqlite3_stricmp(reinterpret_cast<const char*>(text), expected) == 0;
}

}  // namespace

SqlitePrefs::SqlitePrefs(fs::path file) : file_(std::move(file)) {
    if (file_.empty()) {
        Log::Warning("prefs: no file given; progress is kept in memory only");
        return;
    }
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(file_, ec))) {
        Log::Warning("prefs: " + FileText() +
                     " is a symbolic link, which the game does not follow; it is left as it is and progress "
                     "is kept in memory only");
        return;
    }
    OpenResult result = TryOpen(Access::ReadWrite);
    if (result == OpenResult::Corrupt) {
        std::string reason = problem_;
        std::string error;
        std::optional<fs::path> aside = MoveAside(file_, error);
        if (!aside) {
            Log::Warning("prefs: " + FileText() + " is unreadable (" + reason +
                         ") and could not be moved aside (" + error + "); progress is kept in memory only");
            return;
        }
        Log::Warning("prefs: " + FileText() + " is unreadable (" + reason + "); moved it to '" +
                     aside->string() + "' and starting from defaults");
        result = TryOpen(Access::ReadWrite);
    }
    if (result == OpenResult::Ok) {
        return;
    }
    const std::string reason = problem_;
    if (ReadWithoutWriting()) {
        Log::Warning("prefs: " + FileText() + " can be read but not written (" + reason +
                     "); playing from the progress saved there, but progress will not be kept");
        return;
    }
    Log::Warning("prefs: cannot use " + FileText() + " (" + reason + "); progress is kept in memory only");
}

bool SqlitePrefs::ReadWithoutWriting() {
    if (!Exists(file_)) {
        return false;
    }
    OpenResult result = TryOpen(Access::ReadOnly);
    // A `-shm` file that cannot be grown (a full disk) or written (a read-only file) still leaves the
    // log readable: SQLite then indexes it in heap memory.
    if (result != OpenResult::Ok) {
        result = TryOpen(Access::ReadOnlyMemory);
    }
    // Without a write-ahead log holding commits, the main file alone is the whole save, and reading it
    // as immutable needs neither shared memory nor locks, which a read-only or full medium may refuse.
    std::error_code ec;
    const fs::path wal = WithSuffix(file_, "-wal");
    const bool walHoldsCommits = Exists(wal) && fs::file_size(wal, ec) > 0;
    if (result != OpenResult::Ok && !walHoldsCommits) {
        result = TryOpen(Access::Immutable);
    }
    if (result != OpenResult::Ok) {
        cache_.clear();
        return false;
    }
    CloseDatabase();
    readOnly_ = true;
    return true;
}

SqlitePrefs::~SqlitePrefs() {
    Commit();
    if (!dirty_.empty()) {
        Log::Warning("prefs: " + std::to_string(dirty_.size()) + " changes could not be saved to " +
                     FileText());
    }
    CloseDatabase();
}

std::optional<int32_t> SqlitePrefs::Stored(std::string_view key) const {
    auto it = cache_.find(key);
    return it != cache_.end() ? it->second.stored : std::nullopt;
}

int32_t SqlitePrefs::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = cache_.find(key);
    return it != cache_.end() && it->second.present ? it->second.value : defaultValue;
}

bool SqlitePrefs::HasKey(std::string_view key) const {
    auto it = cache_.find(key);
    return it != cache_.end() && it->second.present;
}

void SqlitePrefs::SetInt(std::string_view key, int32_t value) {
    auto it = cache_.lower_bound(key);
    if (it == cache_.end() || it->first != key) {
        it = cache_.emplace_hint(it, std::string(key), Entry{});
    } else if (it->second.present && it->second.value == value) {
        return;
    }
    it->second.value = value;
    it->second.present = true;
    MarkDirty(it);
}

void SqlitePrefs::DeleteKey(std::string_view key) {
    auto it = cache_.find(key);
    if (it == cache_.end() || !it->second.present) {
        return;
    }
    it->second.present = false;
    MarkDirty(it);
}

void SqlitePrefs::Commit() {
    if (dirty_.empty()) {
        return;
    }
    if (db_ == nullptr) {
        SettleDirty(false);
        return;
    }
    if (!WriteDirty()) {
        if (!commitFailing_) {
            Log::Warning("prefs: could not save to " + FileText() + " (" + problem_ + "); " +
                         std::to_string(dirty_.size()) + " changes are kept and retried at the next commit");
            commitFailing_ = true;
        }
        return;
    }
    if (commitFailing_) {
        Log::Info("prefs: saving to " + FileText() + " works again");
        commitFailing_ = false;
    }
    SettleDirty(true);
}

void SqlitePrefs::MarkDirty(Cache::iterator it) {
    if (!it->second.dirty) {
        it->second.dirty = true;
        dirty_.push_back(it);
    }
}

void SqlitePrefs::SettleDirty(bool written) {
    for (Cache::iterator it : dirty_) {
        Entry& entry = it->second;
        entry.dirty = false;
        if (written) {
            entry.stored = entry.present ? std::optional<int32_t>(entry.value) : std::nullopt;
        }
        // An entry stays while it has a value in play or in the file.
        if (!entry.present && !entry.stored) {
            cache_.erase(it);
        }
    }
    dirty_.clear();
}

bool SqlitePrefs::WriteDirty() {
    if (!Step(begin_)) {
        Rollback();
        return false;
    }
    for (Cache::iterator it : dirty_) {
        const std::string& key = it->first;
        // The key outlives the step, and Step clears the bindings before the cache can change.
        if (it->second.present) {
            sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert_, 2, it->second.value);
        } else {
            sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        }
        if (!Step(it->second.present ? upsert_ : remove_)) {
            Rollback();
            return false;
        }
    }
    if (!Step(commit_)) {
        Rollback();
        return false;
    }
    return true;
}

bool SqlitePrefs::Step(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    bool done = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!done) {
        problem_ = sqlite3_errmsg(db_);
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return done;
}

void SqlitePrefs::Rollback() {
    // Some errors (disk full among them) already end the transaction inside SQLite.
    if (sqlite3_get_autocommit(db_) == 0) {
        sqlite3_step(rollback_);
        sqlite3_reset(rollback_);
    }
}

SqlitePrefs::OpenResult SqlitePrefs::TryOpen(Access access) {
    int rc = SQLITE_OK;
    if (access == Access::ReadWrite) {
        std::error_code ec;
        if (file_.has_parent_path()) {
            fs::create_directories(file_.parent_path(), ec);
        }
        // Made here so that it is private from the start; SQLite would make it 0644.
        std::string error;
        Paths::CreatePrivate(file_, error);
        rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    } else if (access == Access::ReadOnly) {
        rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    } else {
        const std::string uri = "file:" + UriPath(file_) +
                                (access == Access::Immutable ? "?immutable=1" : "?mode=ro&readonly_shm=1");
        rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_URI,
                             nullptr);
    }
    if (rc != SQLITE_OK) {
        return Failure(rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    MakeDefensive(db_);
    // Until the file is known to be ours, closing must not fold a write-ahead log into it and delete the
    // log: a file that is moved aside goes as it was found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    bool needsTable = false;
    OpenResult result = CheckContents(needsTable);
    if (result != OpenResult::Ok) {
        CloseDatabase();
        return result;
    }
    if (access != Access::ReadWrite) {
        return needsTable ? OpenResult::Ok : LoadRows();
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // WAL with NORMAL sync: a commit appends to the log without waiting for the disk, and a crash or
    // power cut loses at most the last commits, never the file.
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (needsTable) {
        rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return Failure(rc);
        }
    }
    result = LoadRows();
    if (result != OpenResult::Ok) {
        return result;
    }
    if (!Prepare(kUpsert, upsert_) || !Prepare(kRemove, remove_) || !Prepare(kBegin, begin_) ||
        !Prepare(kCommit, commit_) || !Prepare(kRollback, rollback_)) {
        return Failure(sqlite3_extended_errcode(db_));
    }
    if (sqlite3_db_readonly(db_, "main") == 1) {
        problem_ = "the file is read-only";
        CloseDatabase();
        cache_.clear();
        return OpenResult::Unusable;
    }
    return OpenResult::Ok;
}

SqlitePrefs::OpenResult SqlitePrefs::CheckContents(bool& needsTable) {
    sqlite3_stmt* statement = nullptr;
    if (!Prepare("PRAGMA quick_check", statement)) {
        return Failure(sqlite3_extended_errcode(db_));
    }
    int rc = sqlite3_step(statement);
    std::string verdict;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        verdict = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        rc = sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        return Failure(rc);
    }
    if (verdict != "ok") {
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        problem_ = "quick check: " + verdict;
        return OpenResult::Corrupt;
    }

    // Ours is the prefs table and the index of its primary key, nothing else: any other object (a
    // trigger or view that would run on our statements, another program's tables) means the file is not
    // a save of this game.
    if (!Prepare("SELECT type, name FROM sqlite_schema", statement)) {
        return Failure(sqlite3_extended_errcode(db_));
    }
    bool hasTable = false;
    std::string foreign;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const unsigned char* type = sqlite3_column_text(statement, 0);
        const unsigned char* name = sqlite3_column_text(statement, 1);
        if (SameText(type, "table") && SameText(name, "prefs")) {
            hasTable = true;
        } else if (!(SameText(type, "index") && SameText(name, "sqlite_autoindex_prefs_1")) &&
                   foreign.empty()) {
            foreign = std::string(type != nullptr ? reinterpret_cast<const char*>(type) : "object") + " '" +
                      (name != nullptr ? reinterpret_cast<const char*>(name) : "") + "'";
        }
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        return Failure(rc);
    }
    if (!foreign.empty()) {
        problem_ = "its schema is not this game's: it holds the " + foreign;
        return OpenResult::Corrupt;
    }
    if (!hasTable) {
        needsTable = true;
        return OpenResult::Ok;
    }

    if (!Prepare("PRAGMA table_info(prefs)", statement)) {
        return Failure(sqlite3_extended_errcode(db_));
    }
    int columns = 0;
    bool shapeMatches = true;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(statement, 1);
        const unsigned char* type = sqlite3_column_text(statement, 2);
        int notNull = sqlite3_column_int(statement, 3);
        int primaryKey = sqlite3_column_int(statement, 5);
        if (columns == 0) {
            shapeMatches = shapeMatches && SameText(name, "key") && SameText(type, "TEXT") && primaryKey == 1;
        } else if (columns == 1) {
            shapeMatches = shapeMatches && SameText(name, "value") && SameText(type, "INTEGER") &&
                           notNull == 1 && primaryKey == 0;
        }
        ++columns;
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        return Failure(rc);
    }
    if (columns != 2 || !shapeMatches) {
        problem_ = "its prefs table has another shape";
        return OpenResult::Corrupt;
    }
    return OpenResult::Ok;
}

SqlitePrefs::OpenResult SqlitePrefs::LoadRows() {
    sqlite3_stmt* statement = nullptr;
    if (!Prepare("SELECT key, value FROM prefs", statement)) {
        return Failure(sqlite3_extended_errcode(db_));
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        // Types first: reading a column as another type converts it and leaves its type undefined.
        bool textKey = sqlite3_column_type(statement, 0) == SQLITE_TEXT;
        bool integerValue = sqlite3_column_type(statement, 1) == SQLITE_INTEGER;
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        std::string key(keyText != nullptr ? keyText : "",
                        static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        sqlite3_int64 value = sqlite3_column_int64(statement, 1);
        bool fits = textKey && integerValue && value >= std::numeric_limits<int32_t>::min() &&
                    value <= std::numeric_limits<int32_t>::max();
        if (!fits) {
            Log::Warning("prefs: " + FileText() + ": skipped key '" + key +
                         "', which holds no 32-bit integer; it reads as its default");
            continue;
        }
        const auto fitted = static_cast<int32_t>(value);
        cache_.insert_or_assign(std::move(key), Entry{fitted, true, false, fitted});
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        cache_.clear();
        return Failure(rc);
    }
    return OpenResult::Ok;
}

bool SqlitePrefs::Prepare(const char* sql, sqlite3_stmt*& statement) {
    statement = nullptr;
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) == SQLITE_OK;
}

SqlitePrefs::OpenResult SqlitePrefs::Failure(int resultCode) {
    problem_ = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(resultCode);
    bool corrupt = IsCorruption(resultCode);
    CloseDatabase();
    if (corrupt) {
        cache_.clear();
        return OpenResult::Corrupt;
    }
    return OpenResult::Unusable;
}

void SqlitePrefs::CloseDatabase() {
    for (sqlite3_stmt** statement : {&upsert_, &remove_, &begin_, &commit_, &rollback_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

std::string SqlitePrefs::FileText() const {
    return "'" + file_.string() + "'";
}

}  // namespace th
