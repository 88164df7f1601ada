/*
 * Maps designer paths to canonical files below the assets root, and measures files before reading
 * them. `Resolve` judges the path's text first, then lets the file system follow links and
 * compares the two canonical paths. It does not look at type or size, so a directory inside the
 * root resolves and is refused by `Measure`, which `CheckFile` and `ReadText` share.
 */
#include "engine/core/AssetPath.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace th {
namespace fs = std::filesystem;
namespace {

// `size` counts only when this returns true; a failed `file_size` leaves the largest possible
// value in it.
bool Measure(const fs::path& file, std::uintmax_t& size, std::string& why) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec) {
        why = "cannot read the file: " + ec.message();
        return false;
    }
    // `status` follows links, so a link to a regular file passes. Opening a pipe could block,
    // hence the test before any open.
    if (!fs::is_regular_file(status)) {
        why = "not a regular file";
        return false;
    }
    size = fs::file_size(file, ec);
    if (ec) {
        why = "cannot read the file: " + ec.message();
        return false;
    }
    // Exactly 8 MB (8388608 bytes) passes; one byte more is refused.
    if (size > AssetPath::kMaxFileBytes) {
        why = "the file is larger than " + std::to_string(AssetPath::kMaxFileBytes >> 20) + " MB";
        return false;
    }
    return true;
}

}  // namespace

std::optional<fs::path> AssetPath::Resolve(const fs::path& root, std::string_view designerPath,
                                           std::string& why) {
    if (designerPath.empty()) {
        why = "the path is empty";
        return std::nullopt;
    }
    // System calls end a name at the first NUL, so the name checked here and the name opened would
    // differ.
    if (designerPath.find('\0') != std::string_view::npos) {
        why = "the path holds a NUL character";
        return std::nullopt;
    }
    const fs::path relative(designerPath);
    // Joining `base` with an absolute path would drop `base` altogether.
    if (relative.has_root_path()) {
        why = "the path must be relative to the assets folder";
        return std::nullopt;
    }
    for (const fs::path& part : relative) {
        // Whole components are compared: "a..b" passes, while "a/../b" is refused although it
        // would stay inside.
        if (part == "..") {
            why = "the path must not leave the assets folder ('..')";
            return std::nullopt;
        }
    }
    std::error_code ec;
    // The root may itself be relative or a link, so it needs the same canonical form as `file` for
    // the comparison.
    const fs::path base = fs::canonical(root, ec);
    if (ec) {
        why = "the assets folder cannot be used: " + ec.message();
        return std::nullopt;
    }
    const fs::path file = fs::canonical(base / relative, ec);
    if (ec) {
        why = ec == std::errc::no_such_file_or_directory ? "no such file in the assets folder"
                                                         : "cannot reach the file: " + ec.message();
        return std::nullopt;
    }
    // Component by component, so that "/assets-old/x" is not taken to be inside "/assets".
    const auto [baseEnd, fileAt] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (baseEnd != base.end()) {
        why = "the path leads outside the assets folder (through a symbolic link)";
        return std::nullopt;
    }
    return file;
}

bool AssetPath::CheckFile(const fs::path& file, std::string& why) {
    std::uintmax_t size = 0;
    return Measure(file, size, why);
}

bool AssetPath::ReadText(const fs::path& file, std::string& text, std::string& why) {
    std::uintmax_t size = 0;
    if (!Measure(file, size, why)) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot open the file";
        return false;
    }
    // Never more than the size taken above, even when the file grows meanwhile.
    text.assign(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A file that shrank meanwhile ends the read early without setting `bad()`; the shorter text
    // is kept and accepted.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        why = "cannot read the file";
        return false;
    }
    return true;
}

}  // namespace th
