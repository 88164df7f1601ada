#include "app/ForkPool.h"

#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

namespace app {
namespace {

struct Child {
    pid_t pid = -1;
    size_t index = 0;
    std::string text;
};

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

/// Waits for the child and tells whether it exited with status 0.
bool Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int ForkPool::Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
}

std::vector<std::string> ForkPool::Run(size_t count, int workers,
                                       const std::function<std::string(size_t)>& job,
                                       std::vector<size_t>& failed) {
    std::vector<std::string> results(count);
    const size_t width = static_cast<size_t>(std::max(1, workers));
    std::map<int, Child> running;  // by the read end of its pipe
    size_t next = 0;
    const auto fail = [&](size_t index) { failed.push_back(index); };
    while (next < count || !running.empty()) {
        while (next < count && running.size() < width) {
            int fds[2];
            if (::pipe(fds) != 0) {
                fail(next++);
                continue;
            }
            const pid_t pid = ::fork();
            if (pid < 0) {
                ::close(fds[0]);
                ::close(fds[1]);
                fail(next++);
                continue;
            }
            if (pid == 0) {
                ::close(fds[0]);
                WriteAll(fds[1], job(next));
                ::close(fds[1]);
                ::_exit(0);
            }
            ::close(fds[1]);
            running[fds[0]] = Child{pid, next++, {}};
        }
        std::vector<pollfd> polled;
        for (const auto& [fd, child] : running) {
            polled.push_back({fd, POLLIN, 0});
        }
        if (::poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (const pollfd& p : polled) {
            if (p.revents == 0) {
                continue;
            }
            Child& child = running[p.fd];
            char buffer[65536];
            const ssize_t n = ::read(p.fd, buffer, sizeof(buffer));
            if (n > 0) {
                child.text.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // End of the child's output: it has finished or died.
            ::close(p.fd);
            if (Reap(child.pid)) {
                results[child.index] = std::move(child.text);
            } else {
                fail(child.index);
            }
            running.erase(p.fd);
        }
    }
    // Only reached early when poll itself fails: end and collect whoever is left.
    for (auto& [fd, child] : running) {
        ::close(fd);
        Reap(child.pid);
        fail(child.index);
    }
    std::sort(failed.begin(), failed.end());
    return results;
}

}  // namespace app
