#pragma once

#include <filesystem>
#include <string>

namespace th {

/// The claim of one running copy of the game on a data dir: an exclusive `flock` on `tidehop.lock` in
/// it, held from construction to destruction, so that two copies never write the same save.
///
/// The lock file is made 0600 when missing, never follows a symbolic link and is never deleted (a
/// copy that deleted it could let a third one lock a new file while the second still holds the old).
/// The lock goes with the process: a crashed copy leaves no stale claim. Taking it never waits.
/// Child processes do not inherit it.
class DataDirLock {
public:
    enum class State {
        Held,    ///< this copy holds the dir
        InUse,   ///< another process holds it
        NoLock,  ///< the lock file cannot be opened or locked (see Problem); nothing is known
    };

    explicit DataDirLock(const std::filesystem::path& dir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    State GetState() const { return state_; }
    const std::filesystem::path& File() const { return file_; }
    /// Why the state is not `Held`, for a message; empty when it is.
    const std::string& Problem() const { return problem_; }

    /// The name of the lock file in a data dir.
    static constexpr const char* kFileName = "tidehop.lock";

private:
    std::filesystem::path file_;
    int fd_ = -1;
    State state_ = State::NoLock;
    std::string problem_;
};

}  // namespace th
