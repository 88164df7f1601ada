/*
 * Searches a level's routes depth first. Each step has the predictor replay the choices so far
 * from the start, and the prediction says whether a meter zone is missing, the route has ended or
 * more jumps are open. The route and zone lists are shared by the whole recursion, so each push
 * must be matched by a pop before the next branch.
 */
#include "app/RouteEnumerator.h"

#include <algorithm>

namespace app {
namespace {

// Keeps a reference to the rules, which must outlive the walk.
struct Walk {
    const game::LevelRules& rules;
    const game::RulesPredictor predictor;
    size_t limit;
    std::vector<RouteEnumerator::Route> out;
    bool truncated = false;

    /// The platforms a prediction landed on, in order.
    std::vector<int> Path(const game::RulesPredictor::Prediction& p) const {
        std::vector<int> path;
        for (const game::RulesPredictor::Landing& l : p.landings) {
            path.push_back(l.index);
        }
        return path;
    }

    /// Platforms that went down while the crowd followed `route`: the neighbours not taken.
    std::vector<bool> Gone(const std::vector<int>& path) const {
        // Leaving platform 0, with neighbours 1 and 2, for 2 marks 1 as gone. The last platform on
        // the path marks nothing, as the crowd has not left it. Negative neighbours are empty
        // slots.
        std::vector<bool> gone(rules.platforms.size(), false);
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            for (int other : rules.platforms[static_cast<size_t>(path[i])].neighbours) {
                if (other >= 0 && other != path[i + 1]) {
                    gone[static_cast<size_t>(other)] = true;
                }
            }
        }
        return gone;
    }

    void Visit(std::vector<int>& route, std::vector<int>& zones) {
        // The flag is set when another visit is tried with the list already full. A level with
        // exactly `limit` routes is therefore not reported as truncated.
        if (out.size() >= limit) {
            truncated = true;
            return;
        }
        game::RulesPredictor::Prediction p = predictor.Predict(route, zones);
        // A use of the meter on the last jump that has no zone yet: one branch per zone.
        if (p.pinBonus.size() > zones.size()) {
            // This comes before the ending is judged, because a prediction lacking a zone is not
            // final. With zones {2} and two uses, the visits get {2, 0} to {2, 3}.
            for (int zone = 0; zone < 4; ++zone) {
                zones.push_back(zone);
                Visit(route, zones);
                zones.pop_back();
            }
            return;
        }
        const bool decided = p.result != game::RulesPredictor::Result::None;
        const bool kept = !p.landings.empty() && !p.landings.back().released;
        std::vector<int> next;
        if (!decided && !kept && p.problem.empty()) {
            const std::vector<int> path = Path(p);
            const std::vector<bool> gone = Gone(path);
            const std::vector<int>& neighbours = rules.platforms[static_cast<size_t>(path.back())].neighbours;
            for (size_t i = 0; i < neighbours.size(); ++i) {
                // The route records the slot number i, not the platform number found in that slot;
                // CanAim takes the slot as well.
                const int target = neighbours[i];
                if (target >= 0 && !gone[static_cast<size_t>(target)] &&
                    std::find(path.begin(), path.end(), target) == path.end() &&
                    rules.CanAim(path.back(), static_cast<int>(i))) {
                    next.push_back(static_cast<int>(i));
                }
            }
        }
        // No way on ends the route, whether the level was decided, the crowd was kept, the
        // prediction has a problem or no neighbour qualifies.
        if (next.empty()) {
            out.push_back({route, zones, std::move(p)});
            return;
        }
        for (int choice : next) {
            route.push_back(choice);
            Visit(route, zones);
            route.pop_back();
        }
    }
};

}  // namespace

std::vector<RouteEnumerator::Route> RouteEnumerator::Enumerate(const game::LevelRules& rules, size_t limit,
                                                               bool& truncated) {
    Walk walk{rules, game::RulesPredictor(rules), limit, {}, false};
    // A negative start means there is no platform to begin from: the list stays empty and
    // `truncated` is false.
    if (rules.start >= 0) {
        std::vector<int> route;
        std::vector<int> zones;
        walk.Visit(route, zones);
    }
    truncated = walk.truncated;
    // A member of a local is not moved on return by itself, so without std::move the whole list
    // would be copied.
    return std::move(walk.out);
}

}  // namespace app
