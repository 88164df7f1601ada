#pragma once

#include <ostream>

#include "app/CommandLine.h"

namespace app {

/// `tidehop screenshot --out F.png [--frames K] [--size WxH] [--seed S] [--data-dir D] [--assets DIR]`:
/// runs K frames (default 60) of exactly 1/60 s in a hidden window of WxH (default 450x800), silent and
/// in memory unless `--data-dir` is given, and writes the last frame to F.png. Needs a display (Xvfb
/// will do); without one, or without a GLES 3 context, it says so and exits 1.
int RunScreenshotCommand(const CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace app
