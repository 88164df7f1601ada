#pragma once

#include <ostream>

#include "app/CommandLine.h"

namespace app {

/// `tidehop autoplay [--levels N] [--data-dir D] [--seed S] [--assets DIR]`: the built-in player.
///
/// Headless, in the shipped scene and from saved progress (the player's own unless `--data-dir`), it
/// plays N levels one after the other (default: the whole set once, the tutorial and every regular
/// level): on each it reads the level's rules, takes the winning route with the most soldiers left by
/// `RulesPredictor`, plays it through `PlaytestDriver` as a finger would, and presses the success page's
/// button as a person would, so that the saved level index and coins advance exactly as in play. One line
/// per level, then what the save file holds once the last change is committed (and, when play got further
/// than the file, how far). Exit 0 when every level was won, 1 when a level has no winning route or was
/// not won (play stops there) or `--data-dir` is in use by another copy, 2 for bad arguments or a scene
/// that does not load.
int RunAutoplayCommand(const CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace app
