#pragma once

#include <vector>

#include "game/core/LevelRules.h"
#include "game/core/RulesPredictor.h"

namespace app {

/// Every way through a level: each route of its neighbour graph from the start platform, and for each
/// use of the bonus pin meter on it, each of the meter's four zones.
///
/// A route ends where the rules decide the level, where the crowd is kept (an overloaded platform, a
/// lost clash), or on a platform from which no jump is left. A route never lands twice on the same
/// platform, never jumps to one that went down when the crowd left a platform beside it, and never
/// names a neighbour that no aim heading selects (later neighbours' windows cover its own), as no
/// player can.
class RouteEnumerator {
public:
    struct Route {
        std::vector<int> route;     ///< neighbour index chosen on each platform
        std::vector<int> pinZones;  ///< zone stopped on each use of the meter, 0 to 3
        /// The zones as players count them, 1 to 4 (first zone first), for what is printed.
        std::vector<int> ZonesFromOne() const {
            std::vector<int> zones;
            for (int z : pinZones) {
                zones.push_back(z + 1);
            }
            return zones;
        }
        game::RulesPredictor::Prediction prediction;
    };

    RouteEnumerator() = delete;

    /// In depth-first order: lower neighbour indices first, then lower zones. At most `limit` routes
    /// (a guard against a level whose graph explodes); `truncated` says whether it was reached.
    static std::vector<Route> Enumerate(const game::LevelRules& rules, size_t limit, bool& truncated);
};

}  // namespace app
