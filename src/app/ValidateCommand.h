#pragma once

#include <ostream>

#include "app/CommandLine.h"

namespace app {

/// `tidehop validate FILES...`: loads each designer file (a scene file when it holds a "nodes" list, else a
/// template) and prints every problem as "file: /json/path: what is wrong". Exit 0 when all load, 2 if not.
int RunValidateCommand(const CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace app
