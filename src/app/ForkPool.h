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
class ForkPool {
public:
    ForkPool() = delete;

    /// Calls `job(i)` for every i below `count`, each in its own child, and returns the text each
    /// returned, by index. A child that dies or exits without success gives the text "" and its index
    /// in `failed`. With `workers` <= 1 the jobs still run in children, one at a time.
    static std::vector<std::string> Run(size_t count, int workers,
                                        const std::function<std::string(size_t)>& job,
                                        std::vector<size_t>& failed);

    /// The number of processors this process may run on (at least 1).
    static int Processors();
};

}  // namespace app
