/*
 * Opens and locks the file in the constructor, records the outcome, and keeps the descriptor open
 * while held, because closing it releases the lock.
 */
#include "engine/platform/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace th {

DataDirLock::DataDirLock(const std::filesystem::path& dir) : file_(dir / kFileName) {
    do {
        fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        problem_ = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return;
    }
    int rc = 0;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        state_ = State::Held;
        return;
    }
    // errno must be read here and on the next line, before close can change it.
    state_ = errno == EWOULDBLOCK ? State::InUse : State::NoLock;
    problem_ = state_ == State::InUse ? "another copy of the game is using it" : std::strerror(errno);
    ::close(fd_);
    // Keeps the destructor from closing the same descriptor number twice.
    fd_ = -1;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace th
