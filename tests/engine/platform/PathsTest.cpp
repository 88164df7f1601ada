/*
 * Checks how the folder for user data is chosen and created. An explicit override is used as
 * given, together with missing parents, and one that cannot be a folder yields a warning and no
 * result. Without an override the folder lies below XDG_DATA_HOME.
 */
#include "engine/platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/platform/Log.h"
#include "support/TempDir.h"

namespace th {
namespace {

namespace fs = std::filesystem;

TEST(PathsTest, OverrideIsMadeWithItsParents) {
    test::TempDir dir;
    fs::path wanted = dir / "a" / "b";
    std::optional<fs::path> got = Paths::UserDataDir(wanted.string());
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, wanted);
    EXPECT_TRUE(fs::is_directory(wanted));
}

TEST(PathsTest, OverrideThatCannotBeADirIsAWarningAndNoDir) {
    test::TempDir dir;
    test::WriteFile(dir / "file", "x");
    // An existing file, a path below a file, and an empty string. An override that is given but
    // empty is refused, not treated as if there were none.
    for (const std::string& wanted :
         {(dir / "file").string(), (dir / "file" / "sub").string(), std::string()}) {
        SCOPED_TRACE(wanted);
        MemoryLogSink log;
        EXPECT_FALSE(Paths::UserDataDir(wanted));
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Warning);
        EXPECT_NE(log.Entries()[0].text.find("'" + wanted + "'"), std::string::npos);
    }
    EXPECT_EQ(test::ReadFile(dir / "file"), "x");
}

TEST(PathsTest, WithoutOverrideUsesThePerUserFolder) {
    test::TempDir dir;
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied into a string because the pointer from getenv may no longer be valid after setenv.
    std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);

    std::optional<fs::path> got = Paths::UserDataDir(std::nullopt);

    // The environment is restored before the assertions, since a failing ASSERT_TRUE leaves the
    // test at once and would leak the changed variable into later tests.
    if (saved) {
        setenv("XDG_DATA_HOME", saved->c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    ASSERT_TRUE(got);
    EXPECT_TRUE(fs::is_directory(*got));
    // Both sides are resolved first, so a symbolic link in the temporary path does not make equal
    // folders differ.
    EXPECT_EQ(fs::weakly_canonical(*got), fs::weakly_canonical(dir / "tidehop" / "tidehop"));
}

}  // namespace
}  // namespace th
