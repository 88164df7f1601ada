/*
 * Repeats an in-process run of the app for each benchmark iteration and adds up one field of its
 * JSON reports.
 */
#include "CommandRuns.h"

#include <nlohmann/json.hpp>

#include <sstream>

#include "app/App.h"

namespace bench {

std::optional<double> SumOverRuns(benchmark::State& state, const std::vector<std::string>& args,
                                  const std::string& field) {
    double sum = 0.0;
    for (auto _ : state) {
        // Fresh streams each time, so the parse below sees one report only.
        std::ostringstream out;
        std::ostringstream err;
        if (app::RunApp(args, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            return std::nullopt;
        }
        sum += nlohmann::json::parse(out.str())[field].get<double>();
    }
    return sum;
}

}  // namespace bench
