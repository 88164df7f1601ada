#include "engine/platform/DataDirLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/TempDir.h"

namespace th {
namespace {

namespace fs = std::filesystem;

TEST(DataDirLockTest, OneHolderAtATimeAcrossProcessesAndNoneLeftBehind) {
    const test::TempDir dir;
    {
        const DataDirLock first(dir.Path());
        ASSERT_EQ(first.GetState(), DataDirLock::State::Held) << first.Problem();
        EXPECT_EQ(fs::status(first.File()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);

        EXPECT_EQ(DataDirLock(dir.Path()).GetState(), DataDirLock::State::InUse);
        // Another process is refused the same way, and a child of the holder does not inherit the claim.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::_exit(DataDirLock(dir.Path()).GetState() == DataDirLock::State::InUse ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Released with its holder; the file stays, so that no one ever locks a different file.
    EXPECT_EQ(DataDirLock(dir.Path()).GetState(), DataDirLock::State::Held);
    EXPECT_TRUE(fs::exists(dir / DataDirLock::kFileName));
}

TEST(DataDirLockTest, ALinkOrAMissingDirIsNoLockNeverAnotherFile) {
    const test::TempDir dir;
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_symlink(elsewhere, dir / DataDirLock::kFileName);
    const DataDirLock linked(dir.Path());
    EXPECT_EQ(linked.GetState(), DataDirLock::State::NoLock);
    EXPECT_NE(linked.Problem().find("symbolic link"), std::string::npos) << linked.Problem();
    EXPECT_FALSE(fs::exists(elsewhere));

    EXPECT_EQ(DataDirLock(dir / "missing").GetState(), DataDirLock::State::NoLock);
}

}  // namespace
}  // namespace th
