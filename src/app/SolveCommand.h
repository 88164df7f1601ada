#pragma once

#include <ostream>

#include "app/CommandLine.h"

namespace app {

/// `tidehop solve LEVEL.json [--json] [--jobs N] [--seed S] [--scene FILE] [--assets DIR]`: every way
/// through a level, each played headless and set beside what the rules alone predict.
///
/// The routes are those of `RouteEnumerator` (with each zone of the bonus pin meter where a route
/// crosses its trigger); each is played by `PlaytestDriver`, as `tidehop run` plays one, in a child
/// process of its own, `--jobs` at a time (default: every processor this process may use). Prints every
/// route with its result, why a loss was lost, the crowd left, the coins and the prediction, and flags
/// each disagreement (`--json`: one object). Exit 0 when some route wins, 1 when none does, 2 for bad
/// arguments or a level that does not load.
int RunSolveCommand(const CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace app
