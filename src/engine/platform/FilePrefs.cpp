/*
 * Keeps integer values by key in memory and saves them as one binary file. The constructor loads
 * that file and sets persistent_ only when it was read whole, was missing, or was damaged and has
 * been moved aside; otherwise Commit writes nothing, so a file that could not be read is not
 * overwritten. Setters only mark the store dirty. Commit, which the destructor also calls, writes
 * the whole map to a temporary file and renames it over the old one.
 */
#include "engine/platform/FilePrefs.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/platform/Log.h"

namespace th {
namespace fs = std::filesystem;

namespace {

// The file holds these four bytes, an entry count, then for each entry the key's length, its bytes
// and the value, with every number a little-endian u32. A single key "ab" takes 4 + 4 + 4 + 2 + 4
// = 18 bytes.
constexpr char kMagic[4] = {'T', 'H', 'P', '1'};
constexpr int kMaxAsideNumber = 1000;
// Far above any real store (a handful of keys); a larger count or key is a damaged file, not a reason
// to allocate gigabytes.
constexpr uint32_t kMaxEntries = 1u << 20;

// Lowest byte first, whatever the machine's own order: 258 becomes 02 01 00 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
    }
}

/// Reads a little-endian u32 at `at`, advancing it; false when fewer than 4 bytes are left.
bool GetU32(const std::string& in, size_t& at, uint32_t& v) {
    // The subtraction cannot wrap because callers keep `at` within the size.
    if (in.size() - at < 4) {
        return false;
    }
    v = 0;
    for (int i = 0; i < 4; ++i) {
        // Going through unsigned char stops bytes of 0x80 and above from being sign-extended into
        // the higher bits.
        v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    }
    at += 4;
    return true;
}

fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
    fs::path out = file;
    out += suffix;
    return out;
}

}  // namespace

FilePrefs::FilePrefs(fs::path file) : file_(std::move(file)) {
    if (file_.empty()) {
        Log::Warning("prefs: no file given; progress is kept in memory only");
        return;
    }
    std::error_code ec;
    if (file_.has_parent_path()) {
        fs::create_directories(file_.parent_path(), ec);
    }
    if (ec) {
        Log::Warning("prefs: cannot make the folder of '" + file_.string() + "' (" + ec.message() +
                     "); progress is kept in memory only");
        return;
    }
    switch (Load()) {
        case LoadResult::Ok:
        case LoadResult::Missing:
            persistent_ = true;
            break;
        case LoadResult::Corrupt:
            // Load may have stored some entries before it met the damage.
            values_.clear();
            MoveAside();
            break;
        case LoadResult::Unreadable:
            Log::Warning("prefs: cannot read '" + file_.string() + "'; progress is kept in memory only");
            break;
    }
}

FilePrefs::~FilePrefs() {
    Commit();
}

FilePrefs::LoadResult FilePrefs::Load() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) {
        // An error here means that it is unknown whether the file exists, so it must not count as
        // missing and be replaced.
        return ec ? LoadResult::Unreadable : LoadResult::Missing;
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        return LoadResult::Unreadable;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return LoadResult::Unreadable;
    }
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        return LoadResult::Corrupt;
    }
    size_t at = sizeof kMagic;
    uint32_t count = 0;
    if (!GetU32(bytes, at, count) || count > kMaxEntries) {
        return LoadResult::Corrupt;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0, value = 0;
        // Checking the length against the bytes left keeps a damaged length from reading past the
        // end.
        if (!GetU32(bytes, at, length) || bytes.size() - at < length) {
            return LoadResult::Corrupt;
        }
        std::string key = bytes.substr(at, length);
        at += length;
        if (!GetU32(bytes, at, value)) {
            return LoadResult::Corrupt;
        }
        // Two's complement: the stored bits are the value's bits.
        values_[std::move(key)] = static_cast<int32_t>(value);
    }
    // Leftover bytes after the last entry count as damage too.
    return at == bytes.size() ? LoadResult::Ok : LoadResult::Corrupt;
}

void FilePrefs::MoveAside() {
    for (int n = 1; n <= kMaxAsideNumber; ++n) {
        const fs::path target = WithSuffix(file_, ".corrupt-" + std::to_string(n));
        std::error_code ec;
        // Skips names that are taken or cannot be checked, so earlier damaged copies are kept.
        if (fs::exists(target, ec) || ec) {
            continue;
        }
        fs::rename(file_, target, ec);
        if (ec) {
            break;
        }
        Log::Warning("prefs: '" + file_.string() + "' is damaged; moved it to '" + target.string() +
                     "' and started from defaults");
        persistent_ = true;
        return;
    }
    Log::Warning("prefs: '" + file_.string() +
                 "' is damaged and could not be moved aside; progress is kept in memory only");
}

bool FilePrefs::Write() const {
    std::string bytes(kMagic, sizeof kMagic);
    PutU32(bytes, static_cast<uint32_t>(values_.size()));
    for (const auto& [key, value] : values_) {
        PutU32(bytes, static_cast<uint32_t>(key.size()));
        bytes += key;
        PutU32(bytes, static_cast<uint32_t>(value));
    }
    // The temporary file sits beside the real one, so the rename stays within one directory and
    // the old file remains until the new one is written.
    const fs::path temp = WithSuffix(file_, ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, file_, ec);
    return !ec;
}

int32_t FilePrefs::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void FilePrefs::SetInt(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
        dirty_ = true;
    } else if (it->second != value) {
        it->second = value;
        dirty_ = true;
    }
}

bool FilePrefs::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void FilePrefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
        dirty_ = true;
    }
}

void FilePrefs::Commit() {
    if (!dirty_ || !persistent_) {
        return;
    }
    // After a failure dirty_ stays set, so the next Commit tries again; commitFailing_ limits a
    // run of failures to one warning.
    if (!Write()) {
        if (!commitFailing_) {
            Log::Warning("prefs: cannot write '" + file_.string() +
                         "'; the changes are kept and written at the next commit that succeeds");
            commitFailing_ = true;
        }
        return;
    }
    if (commitFailing_) {
        Log::Info("prefs: '" + file_.string() + "' is written again");
        commitFailing_ = false;
    }
    dirty_ = false;
    // Reached only after a successful write, with dirty_ already cleared.
    if (persist_) {
        persist_();
    }
}

}  // namespace th
