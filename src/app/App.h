#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace app {

/// Runs `tidehop` with `args` (without the program name). Exit codes: 0 done, 1 failed while running,
/// 2 bad arguments or a designer file that does not load (with the reason on `err`). Throws nothing:
/// an exception no command expected is printed on `err` and gives 1.
int RunApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// The assets folder: `--assets`, else $TIDEHOP_ASSETS, else the one the program was built from.
std::string AssetsRoot(const std::string& optionValue);

/// Makes every engine and game component known to designer files (once per process).
void RegisterAllComponents();

}  // namespace app
