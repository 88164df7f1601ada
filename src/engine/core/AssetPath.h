#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace th {

/// How every loader turns a path and a file into text, so that no name written in a file, and no file
/// handed over, can make a load read outside the game's data, block, or run out of memory.
///
/// A designer path (a `template:` reference, an animator controller, anything one file names) is
/// relative to the assets root and must stay inside it: not absolute, no ".." component, and after
/// every symlink is followed the file is still below the root. Every file read, whoever named it, must
/// be a regular file of at most `kMaxFileBytes` (no device, pipe or directory). Nothing here throws.
class AssetPath {
public:
    AssetPath() = delete;

    /// Far above the largest shipped designer file (about 40 KB), far below what a load can afford.
    static constexpr std::uintmax_t kMaxFileBytes = 8u << 20;

    /// The file a designer path names below `root`, canonical; empty with the reason in `why` (for a
    /// message such as "cannot load template 'x': <why>").
    static std::optional<std::filesystem::path> Resolve(const std::filesystem::path& root,
                                                        std::string_view designerPath, std::string& why);
    /// True when `file` is a regular file of at most `kMaxFileBytes`; false with the reason in `why`.
    static bool CheckFile(const std::filesystem::path& file, std::string& why);
    /// The whole text of `file` when `CheckFile` accepts it; false with the reason in `why`.
    static bool ReadText(const std::filesystem::path& file, std::string& text, std::string& why);
};

}  // namespace th
