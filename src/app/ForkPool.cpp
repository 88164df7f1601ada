/*
 * Runs each job in a forked child that sends its text back through a pipe. One loop in the parent
 * does everything: it starts children while there is room, kills those past their deadline, polls
 * the pipes, reads what has come, and reaps children whose output has ended. A job's text is kept
 * only after its child exits with status 0; otherwise the job is listed as failed. A child
 * therefore leaves `running` only by being reaped, or when waiting for it fails.
 */
#include "app/ForkPool.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    size_t index = 0;
    int fd = -1;  ///< the read end of its pipe; -1 once its output ended and only its exit is awaited
    std::string text;
    Clock::time_point deadline = Clock::time_point::max();
};

// A pipe may take only part of a long text per call, so the rest is offered again from `done`; an
// interrupted call is repeated.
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

/// Why a child that has ended did not succeed; empty when it exited with status 0.
std::string HowItEnded(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status) == 0 ? "" : "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::strsignal(signal);
        return "killed by signal " + std::to_string(signal) + " (" + (name ? name : "unknown") + ")";
    }
    return "ended in an unknown way";
}

/// Reaps the child: 1 with `status` set, 0 while it runs (with WNOHANG), -1 when it cannot be waited for.
int WaitFor(pid_t pid, int options, int& status) {
    // Loops only when a signal interrupts the wait.
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, options);
        if (r == pid) {
            return 1;
        }
        if (r == 0) {
            return 0;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

// A whole limit is shown without decimals: 120.0 gives "120", while 2.5 gives "2.500000".
std::string LimitText(double seconds) {
    const double whole = std::floor(seconds);
    return whole == seconds ? std::to_string(static_cast<long long>(whole)) : std::to_string(seconds);
}

}  // namespace

int ForkPool::Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    // Reached when the affinity mask cannot be read; sysconf may return -1, which the maximum
    // turns into 1.
    return static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
}

std::vector<std::string> ForkPool::Run(size_t count, int workers,
                                       const std::function<std::string(size_t)>& job,
                                       std::vector<size_t>& failed) {
    std::vector<Failure> failures;
    std::vector<std::string> results = Run(count, Options{workers, 0.0}, job, failures);
    for (const Failure& f : failures) {
        failed.push_back(f.index);
    }
    return results;
}

std::vector<std::string> ForkPool::Run(size_t count, const Options& options,
                                       const std::function<std::string(size_t)>& job,
                                       std::vector<Failure>& failed) {
    std::vector<std::string> results(count);
    const size_t width = static_cast<size_t>(std::max(1, options.workers));
    const bool limited = options.jobSeconds > 0.0;
    // The cap of 1e9 s keeps the conversion in range: in nanoseconds it is 1e18, below the 64-bit
    // maximum of about 9.2e18.
    const auto limit = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(limited ? std::min(options.jobSeconds, 1e9) : 0.0));
    // By job index, never by pipe: a closed pipe's number is reused by the next child's.
    std::map<size_t, Child> running;
    size_t next = 0;
    const auto fail = [&](size_t index, std::string why) { failed.push_back({index, std::move(why)}); };
    // Returns the iterator after the erased child, so loops over `running` can go on from it.
    const auto end = [&](std::map<size_t, Child>::iterator it) {
        if (it->second.fd >= 0) {
            ::close(it->second.fd);
        }
        return running.erase(it);
    };
    const auto killAndEnd = [&](std::map<size_t, Child>::iterator it, std::string why) {
        ::kill(it->second.pid, SIGKILL);
        // The blocking wait is short because SIGKILL cannot be caught or ignored, and it leaves no
        // zombie behind.
        int status = 0;
        WaitFor(it->second.pid, 0, status);
        fail(it->second.index, std::move(why));
        return end(it);
    };
    while (next < count || !running.empty()) {
        while (next < count && running.size() < width) {
            int fds[2];
            if (::pipe2(fds, O_CLOEXEC) != 0) {
                fail(next++, std::string("could not be started (") + std::strerror(errno) + ")");
                continue;
            }
            const pid_t pid = ::fork();
            if (pid < 0) {
                // Saved first, since the close calls may overwrite errno.
                const int error = errno;
                ::close(fds[0]);
                ::close(fds[1]);
                fail(next++, std::string("could not be started (") + std::strerror(error) + ")");
                continue;
            }
            if (pid == 0) {
                ::close(fds[0]);
                // The child works on its own copy of `next`, and must leave through `_exit` so
                // that it never carries on with the parent's loop.
                WriteAll(fds[1], job(next));
                ::close(fds[1]);
                ::_exit(0);
            }
            ::close(fds[1]);
            // The parent's write end is closed by now. Left open, it would keep the pipe from ever
            // reporting its end, and later children would inherit it.
            Child child;
            child.pid = pid;
            child.index = next;
            child.fd = fds[0];
            if (limited) {
                child.deadline = Clock::now() + limit;
            }
            running.emplace(next++, std::move(child));
        }

        // Children past their time are killed; a stopped one dies of SIGKILL as well.
        const Clock::time_point now = Clock::now();
        for (auto it = running.begin(); it != running.end();) {
            it = now < it->second.deadline
                     ? std::next(it)
                     : killAndEnd(it,
                                  "took longer than " + LimitText(options.jobSeconds) + " s and was killed");
        }
        // Polling no descriptors without a timeout would block forever, so the outer loop decides
        // whether jobs remain.
        if (running.empty()) {
            continue;
        }

        // Wait for output, an end of output, or the nearest deadline; a child whose output has ended is
        // looked at again shortly, since it may still be on its way out.
        std::vector<pollfd> polled;
        std::vector<size_t> polledJobs;
        Clock::time_point wake = Clock::time_point::max();
        bool awaitingExit = false;
        for (const auto& [index, child] : running) {
            if (child.fd < 0) {
                awaitingExit = true;
            } else {
                polled.push_back({child.fd, POLLIN, 0});
                polledJobs.push_back(index);
            }
            wake = std::min(wake, child.deadline);
        }
        int timeoutMs = -1;
        if (awaitingExit) {
            // An ended pipe gives poll nothing to wake on, so the exit is checked again after 1
            // ms.
            timeoutMs = 1;
        } else if (wake != Clock::time_point::max()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
            // The cast drops fractions, so 0.4 ms left becomes 0; the added 1 avoids spinning
            // until the deadline. A passed deadline gives 0, and a distant one is waited for in
            // steps of at most a minute.
            timeoutMs = static_cast<int>(std::clamp<long long>(left + 1, 0, 60000));
        }
        if (::poll(polled.data(), polled.size(), timeoutMs) < 0 && errno != EINTR) {
            // The pipes cannot be waited on: the children left are ended and counted as failed.
            const std::string why = std::string("was lost (") + std::strerror(errno) + ")";
            // The reason was built before this loop because killing and waiting can change errno.
            for (auto it = running.begin(); it != running.end();) {
                it = killAndEnd(it, why);
            }
            continue;
        }
        for (size_t i = 0; i < polled.size(); ++i) {
            // After an interrupted poll the entries still hold their initial 0, so nothing is
            // read.
            if (polled[i].revents == 0) {
                continue;
            }
            Child& child = running.at(polledJobs[i]);
            char buffer[65536];
            // One read per pass: poll has reported this pipe, so the call does not block, and
            // longer output is picked up on later passes.
            const ssize_t n = ::read(child.fd, buffer, sizeof(buffer));
            if (n > 0) {
                child.text.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(child.fd);
                child.fd = -1;
            }
        }
        for (auto it = running.begin(); it != running.end();) {
            // Only a child whose pipe has ended is reaped, so its text is complete by then.
            if (it->second.fd >= 0) {
                ++it;
                continue;
            }
            int status = 0;
            const int reaped = WaitFor(it->second.pid, WNOHANG, status);
            // Output has ended but the process has not; its deadline still applies on the next
            // pass.
            if (reaped == 0) {
                ++it;
            } else if (reaped < 0) {
                fail(it->second.index, std::string("was lost (") + std::strerror(errno) + ")");
                it = end(it);
            } else {
                if (std::string why = HowItEnded(status); why.empty()) {
                    // Text from a failed child is dropped, leaving its result "".
                    results[it->second.index] = std::move(it->second.text);
                } else {
                    fail(it->second.index, std::move(why));
                }
                it = end(it);
            }
        }
    }
    // Failures were added in the order they happened, not by job.
    std::sort(failed.begin(), failed.end(),
              [](const Failure& a, const Failure& b) { return a.index < b.index; });
    return results;
}

}  // namespace app
