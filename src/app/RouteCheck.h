#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/RulesPredictor.h"

namespace app {

/// Compares what a playtest of a route produced (a run report's JSON object) with what the rules alone
/// predict for it, and writes a prediction in the same keys.
class RouteCheck {
public:
    RouteCheck() = delete;

    /// Every point where the playtest and the prediction part: the result, why a loss was lost, each
    /// landing's platform, release and released crowd, the bonus of each pin meter use, the coins, and
    /// for a decided level the crowd left and, at the boss, its health. Empty when they agree.
    static std::vector<std::string> Disagreements(const nlohmann::json& played,
                                                  const game::RulesPredictor::Prediction& predicted);

    /// The prediction as an object with the keys of the run report: "result", "loss", "crowd",
    /// "landings", "boss_hp", "pin_bonus", "coins".
    static nlohmann::ordered_json ToJson(const game::RulesPredictor::Prediction& predicted);

    /// Game seconds a play of the route may take before it is given up (the driver's `maxSeconds`):
    /// at least the driver's default of 300, and room for every landing and for a boss fight of half
    /// a second a point, so that a long fight is never cut short and reported undecided.
    static double PlaySeconds(const game::RulesPredictor::Prediction& predicted);
};

}  // namespace app
