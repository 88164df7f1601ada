#pragma once

#include <string>

namespace th::test {

/// How many child processes a test that forks may run at once: $TIDEHOP_TEST_JOBS (a whole number from
/// 1 to 64), else 2. ctest already runs tests side by side, so a test that took every processor for
/// its own pool would starve the others.
int TestJobs();
/// The same as text, for a `--jobs` argument.
std::string TestJobsText();

}  // namespace th::test
