#pragma once

#include <ostream>

#include "app/CommandLine.h"

namespace app {

/// `tidehop run LEVEL.json --route I,J,... [--seed S] [--max-seconds T] [--json] [--scene FILE]
/// [--data-dir D] [--assets DIR]`: a headless playtest of one level template.
///
/// The scene (assets/scene.json unless `--scene`) is loaded with its level manager's `guideLevel` and
/// `levels` replaced by the given template, so that the level manager itself loads it, exactly as in
/// play; `PlaytestDriver` then plays the route. Saved settings, analytics and the log stay in memory
/// unless `--data-dir` is given, so a playtest never touches the player's progress. Random draws start
/// from `--seed` (default 1).
///
/// Prints the `RunReport` as one JSON object (`--json`) or as a short summary. Exit 0 when the run
/// completed, whatever the level's result; 2 for bad arguments, a designer file that does not load
/// (every problem as "file: /json/path: what is wrong"), a level the level manager refuses, or a route
/// entry that names no neighbour of the platform it is used on. The game's debug lines are not printed;
/// its warnings and errors are, on `err`, after the run.
int RunRunCommand(const CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace app
