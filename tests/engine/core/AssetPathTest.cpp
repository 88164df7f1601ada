/*
 * Builds a small assets folder with files and symbolic links in a temporary directory, then checks
 * which relative paths AssetPath::Resolve accepts and what reason it gives for the others.
 * ReadText is checked on a link to a file and on a folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/AssetPath.h"
#include "support/TempDir.h"

namespace th {
namespace {

namespace fs = std::filesystem;

TEST(AssetPathTest, PathsStayInsideTheRootThroughLinksAndLookAlikeFolders) {
    const test::TempDir temp;
    const fs::path base = temp.Path();
    fs::create_directories(base / "assets" / "templates");
    // The name begins with "assets", so comparing the resolved path with the root as plain text
    // would wrongly take this folder to be inside it.
    fs::create_directories(base / "assets-old");
    std::ofstream(base / "assets" / "templates" / "a.json") << "{}";
    std::ofstream(base / "assets-old" / "b.json") << "{}";
    fs::create_symlink(base / "assets" / "templates" / "a.json", base / "assets" / "inside.json");
    fs::create_symlink(base / "assets-old" / "b.json", base / "assets" / "lookalike.json");
    // A path containing '..' is refused for its spelling, even when it would lead back to a file
    // inside the root.
    const struct {
        const char* path;
        bool ok;
        const char* why;
    } cases[] = {
        {"templates/a.json", true, ""},
        {"inside.json", true, ""},  // a link that stays inside is fine
        {"./templates/../templates/a.json", false, "'..'"},
        {"lookalike.json", false, "leads outside the assets folder"},
        {"missing.json", false, "no such file in the assets folder"},
        {"", false, "the path is empty"},
    };
    for (const auto& c : cases) {
        std::string why;
        const std::optional<fs::path> file = AssetPath::Resolve(base / "assets", c.path, why);
        EXPECT_EQ(file.has_value(), c.ok) << c.path << ": " << why;
        if (!c.ok) {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
        }
    }
    std::string text;
    std::string why;
    EXPECT_TRUE(AssetPath::ReadText(base / "assets" / "inside.json", text, why)) << why;
    EXPECT_EQ(text, "{}");
    // A folder exists but has no text to read, so it is refused with a reason of its own.
    EXPECT_FALSE(AssetPath::ReadText(base / "assets", text, why));
    EXPECT_EQ(why, "not a regular file");
}

}  // namespace
}  // namespace th
