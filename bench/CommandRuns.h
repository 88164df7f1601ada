#pragma once

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

namespace bench {

/// Runs the command line `args` (as given to `tidehop`, with `--json`) once per iteration of `state` and
/// returns the sum over those runs of the number `field` of each JSON report. A run that fails skips the
/// benchmark with its error output and gives nothing.
std::optional<double> SumOverRuns(benchmark::State& state, const std::vector<std::string>& args,
                                  const std::string& field);

}  // namespace bench
