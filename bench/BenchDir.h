#pragma once

#include <string>

namespace bench {

/// A fresh empty folder made by `mkdtemp` under $TMPDIR (or /tmp), so that two benchmark programs running
/// at once never write the same file. Removed with everything in it on destruction. `Path()` is empty when
/// the folder could not be made; callers skip their measurement then.
class BenchDir {
public:
    explicit BenchDir(const std::string& prefix = "tidehop-bench");
    ~BenchDir();
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace bench
