#pragma once

#include <ostream>

#include "app/CommandLine.h"

namespace app {

/// `tidehop scene FILE --frames N`: loads the scene file headless and runs N frames of 1/60 s.
int RunSceneCommand(const CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace app
