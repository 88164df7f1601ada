#pragma once

#include <cmath>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace app::testing {

/// Pieces the generated test levels are made of, from the shipped templates' JSON.
class LevelJson {
public:
    /// The shipped template `assets/templates/<name>`, parsed.
    static nlohmann::json Template(const std::string& assets, const std::string& name) {
        std::ifstream in(assets + "/templates/" + name);
        return nlohmann::json::parse(in);
    }

    /// In-template references ("@", "@Boss/Model") made to point into the copy named `name`.
    static void Rebase(nlohmann::json& node, const std::string& name) {
        if (node.is_string()) {
            const std::string s = node.get<std::string>();
            if (!s.empty() && s[0] == '@') {
                node = s == "@" ? "@" + name : "@" + name + "/" + s.substr(1);
            }
        } else if (node.is_structured()) {
            for (auto& child : node) {
                Rebase(child, name);
            }
        }
    }

    /// The `i`th figure's position on rings around the centre, `spacing` m apart (figure 0 at the centre).
    static nlohmann::json Ring(int i, float spacing) {
        if (i == 0) {
            return {0.0f, 0.02f, 0.0f};
        }
        int ring = 1;
        int first = 1;
        while (i >= first + 6 * ring) {
            first += 6 * ring;
            ++ring;
        }
        const float angle = 6.2831853f * static_cast<float>(i - first) / static_cast<float>(6 * ring);
        const float r = spacing * static_cast<float>(ring);
        return {r * std::sin(angle), 0.02f, r * std::cos(angle)};
    }

    /// `carrier` with its soldiers replaced by `crowd` copies of `soldier` on rings one body width apart.
    static void PutCrowd(nlohmann::json& carrier, nlohmann::json soldier, int crowd) {
        nlohmann::json kept = nlohmann::json::array();
        for (nlohmann::json& c : carrier["children"]) {
            if (c.value("tag", "") != "People") {
                kept.push_back(c);
            }
        }
        for (int i = 0; i < crowd; ++i) {
            soldier["name"] = "Soldier" + std::to_string(i + 1);
            soldier["position"] = Ring(i, 0.33f);
            kept.push_back(soldier);
        }
        carrier["children"] = kept;
    }
};

}  // namespace app::testing
