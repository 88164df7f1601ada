#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"

namespace app::testing {

/// One in-process run of the command line: its exit code and what it printed.
struct AppRun {
    int code;
    std::string out;
    std::string err;
};

inline AppRun RunWith(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunApp(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace app::testing
