/*
 * Gives a test its own scratch directory and reads or writes whole files byte for byte. The
 * process id and test name in the path keep parallel runs apart.
 */
#include "engine/platform/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace th::test {

TempDir::TempDir() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "tidehop-" + std::to_string(::getpid()) + "-";
    name += info != nullptr ? std::string(info->test_suite_name()) + "-" + info->name() : "dir";
    // Parameterized test names contain slashes, which would otherwise turn into nested
    // directories.
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error-code overload does not throw on a failed removal; an exception leaving a
    // destructor would end the process.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace th::test
