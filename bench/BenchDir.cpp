/*
 * Turns a name pattern into a unique temporary folder on construction and deletes it, ignoring
 * errors, on destruction.
 */
#include "BenchDir.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace bench {

BenchDir::BenchDir(const std::string& prefix) {
    const std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp fills in the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) != nullptr) {
        path_ = buffer.data();
    }
}

BenchDir::~BenchDir() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

}  // namespace bench
