#pragma once

#include <filesystem>
#include <string>

namespace th::test {

/// A fresh empty directory made by `mkdtemp` under $TMPDIR (or /tmp), its name starting with the running
/// test's name: unique across every process on the machine, whatever the pid or the clock. Removed with
/// everything in it on destruction. A directory that cannot be made fails the test at once.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

/// Whole-file helpers for the tests of files the game writes.
std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace th::test
