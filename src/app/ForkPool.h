#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace app {

/// Runs jobs in child processes, up to `workers` at a time, and gathers what each one printed.
///
/// The game keeps process-wide state (game state, saved data, random engine, log, default template
/// library), so two plays cannot share a process at the same time; a forked child starts from the
/// parent's loaded templates (shared copy-on-write) and plays alone. The parent must not run other
/// threads when it forks. A child ends with `_exit`, so it runs no destructors of the parent's objects
/// and flushes nothing of theirs.
///
/// A child that crashes, is killed or exits without success loses only its own job; one that takes
/// longer than the job limit (a hang, a stopped child) is killed with SIGKILL when its time is up. The
/// pool always returns, with every child reaped.
class ForkPool {
public:
    ForkPool() = delete;

    /// A job that gave no text, and why, for a message: "killed by signal 11 (Segmentation fault)",
    /// "exited with status 3", "took longer than 120 s and was killed", "could not be started (...)".
    struct Failure {
        size_t index = 0;
        std::string why;
        bool operator==(const Failure&) const = default;
    };

    struct Options {
        int workers = 1;          ///< children at a time; <= 1 still runs each job in a child
        double jobSeconds = 0.0;  ///< wall-clock limit of one child, from its fork; <= 0: none
    };

    /// Calls `job(i)` for every i below `count`, each in its own child, and returns the text each
    /// returned, by index. A failed job gives the text "" and an entry in `failed`, in index order.
    static std::vector<std::string> Run(size_t count, const Options& options,
                                        const std::function<std::string(size_t)>& job,
                                        std::vector<Failure>& failed);

    /// As above without a time limit, with only the indexes of the failed jobs.
    static std::vector<std::string> Run(size_t count, int workers,
                                        const std::function<std::string(size_t)>& job,
                                        std::vector<size_t>& failed);

    /// The number of processors this process may run on (at least 1).
    static int Processors();
};

}  // namespace app
