#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app::testing {

/// The shipped levels of `assets`/scene.json in the order a player meets them, as paths relative to
/// `assets`: the tutorial, then the level manager's list from its second entry on, its first entry
/// last (index k >= 1 plays entry k mod n).
inline std::vector<std::string> LevelsInPlayOrder(const std::string& assets) {
    std::ifstream in(assets + "/scene.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    std::vector<std::string> order;
    const auto strip = [](const std::string& ref) { return ref.substr(std::string("template:").size()); };
    const auto visit = [&](auto&& self, const nlohmann::json& node) -> void {
        for (const nlohmann::json& c : node.value("components", nlohmann::json::array())) {
            if (c.value("type", "") == "LevelManager") {
                order.push_back(strip(c["guideLevel"]));
                const nlohmann::json& levels = c["levels"];
                for (size_t i = 1; i <= levels.size(); ++i) {
                    order.push_back(strip(levels[i % levels.size()]));
                }
            }
        }
        for (const nlohmann::json& child : node.value("children", nlohmann::json::array())) {
            self(self, child);
        }
    };
    for (const nlohmann::json& node : scene["nodes"]) {
        visit(visit, node);
    }
    return order;
}

}  // namespace app::testing
