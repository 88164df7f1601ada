#pragma once

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LevelJson.h"

namespace app::testing {

/// Levels for rules-versus-play checks, in either of the two forms designers have written: composed of
/// instances of the shipped templates (today's form), or everything inline with the carrier in the first
/// form (a dynamic body with a solid sphere, no `CarrierGround`) and the platforms' cylinders drawn on
/// the platform node itself.
///
/// A level is a start platform, rows of platforms (every platform of a row leads to every platform of
/// the next row, in order, the last row to the boss platform) and the boss platform. Rows run along +Z
/// 8 m apart; a row's platforms stand `spacing` apart across X, centred.
class RulesLevels {
public:
    explicit RulesLevels(std::string assets) : assets_(std::move(assets)) {}

    struct Stop {
        int capacity = 10;
        std::string gate = "";  ///< "" for none, else "Add", "Sub" or "Multiply" with `gateValue`
        int gateValue = 0;
        int enemies = 0;  ///< an enemy group of this size; 0 for none
    };
    struct Layout {
        bool firstForm = false;
        int crowd = 10;  ///< the carrier's soldiers; a composed carrier always has the template's 10
        int startCapacity = 1000;
        std::vector<std::vector<Stop>> rows;
        float spacing = 7.0f;
        int bossHp = 10;
        /// Platforms (x, y, z) that are nobody's neighbour, named "Bystander1" on: they lie where a
        /// jump passes over or through them, and no jump may take them for its landing.
        std::vector<std::array<float, 3>> bystanders;
    };

    /// Writes the level to `path`.
    void Write(const Layout& l, const std::string& path) const {
        nlohmann::json level = {
            {"name", "RulesLevel"},
            {"components",
             {{{"type", "LevelItem"}, {"Player", "@Carrier"}, {"cameraStartTran", "@CameraStart"}}}},
            {"children", nlohmann::json::array()}};
        nlohmann::json& children = level["children"];
        children.push_back(Platform(l, "Start", {0, 2, 0}, {l.startCapacity}, RowNames(l, 0)));
        for (size_t r = 0; r < l.rows.size(); ++r) {
            const float width = l.spacing * static_cast<float>(l.rows[r].size() - 1);
            for (size_t c = 0; c < l.rows[r].size(); ++c) {
                const float x = -width * 0.5f + l.spacing * static_cast<float>(c);
                children.push_back(Platform(l, Name(r, c), {x, 2, 8.0f * static_cast<float>(r + 1)},
                                            l.rows[r][c], RowNames(l, r + 1)));
            }
        }
        for (size_t i = 0; i < l.bystanders.size(); ++i) {
            const std::array<float, 3>& at = l.bystanders[i];
            children.push_back(Platform(l, "Bystander" + std::to_string(i + 1), {at[0], at[1], at[2]}, {10},
                                        nlohmann::json::array()));
        }
        children.push_back(Boss(l, 8.0f * static_cast<float>(l.rows.size()) + 14.0f));
        children.push_back(Carrier(l));
        children.push_back({{"name", "CameraStart"}, {"position", {0, 14, -9}}, {"rotation", {50, 0, 0}}});
        std::ofstream(path) << level.dump(1);
    }

    /// A grid of `rows` rows of `columns` platforms that hold everyone, as composed levels write it.
    static Layout Grid(int rows, int columns, float spacing, int bossHp) {
        Layout l;
        l.rows.assign(static_cast<size_t>(rows), std::vector<Stop>(static_cast<size_t>(columns), Stop{50}));
        l.spacing = spacing;
        l.bossHp = bossHp;
        l.startCapacity = 50;
        return l;
    }

private:
    static std::string Name(size_t row, size_t column) {
        return "R" + std::to_string(row + 1) + "C" + std::to_string(column);
    }
    static nlohmann::json RowNames(const Layout& l, size_t row) {
        nlohmann::json names = nlohmann::json::array();
        if (row >= l.rows.size()) {
            names.push_back("@BossPlatform");
            return names;
        }
        for (size_t c = 0; c < l.rows[row].size(); ++c) {
            names.push_back("@" + Name(row, c));
        }
        return names;
    }

    nlohmann::json Template(const std::string& name) const { return LevelJson::Template(assets_, name); }

    static nlohmann::json* ComponentOf(nlohmann::json& node, const std::string& type) {
        for (nlohmann::json& c : node["components"]) {
            if (c["type"] == type) {
                return &c;
            }
        }
        return nullptr;
    }

    nlohmann::json Gate(const Stop& s, bool inline_) const {
        const std::string sign = (s.gate == "Add"   ? "+"
                                  : s.gate == "Sub" ? "-"
                                                    : "x") +
                                 std::to_string(s.gateValue);
        const std::string file = s.gate == "Sub" ? "gate_sub.json" : "gate.json";
        if (!inline_) {
            return {{"template", "templates/" + file},
                    {"overrides",
                     {{"", {{"MultipleArea", {{"multipleType", s.gate}, {"value", s.gateValue}}}}},
                      {"GateText/Panel/Value", {{"Text", {{"text", sign}}}}}}}};
        }
        nlohmann::json gate = Template(file);
        (*ComponentOf(gate, "MultipleArea"))["multipleType"] = s.gate;
        (*ComponentOf(gate, "MultipleArea"))["value"] = s.gateValue;
        return gate;
    }

    nlohmann::json Enemies(int count, bool inline_) const {
        nlohmann::json group = {{"name", "Enemies"},
                                {"scale", {0.4, 1, 0.4}},
                                {"components", {{{"type", "EnemyGroup"}}}},
                                {"children", nlohmann::json::array()}};
        const nlohmann::json soldier = Template("enemy_soldier.json");
        for (int i = 0; i < count; ++i) {
            nlohmann::json one =
                inline_ ? soldier : nlohmann::json{{"template", "templates/enemy_soldier.json"}};
            one["name"] = "Enemy" + std::to_string(i + 1);
            one["position"] = LevelJson::Ring(i, 0.35f);
            group["children"].push_back(std::move(one));
        }
        return group;
    }

    nlohmann::json Platform(const Layout& l, const std::string& name, nlohmann::json position, const Stop& s,
                            nlohmann::json neighbours) const {
        nlohmann::json p;
        if (l.firstForm) {
            p = Template("platform.json");
            LevelJson::Rebase(p, name);
            // The first form drew the cylinder on the platform node itself.
            nlohmann::json kept = nlohmann::json::array();
            for (nlohmann::json& c : p["children"]) {
                if (c["name"] == "Model") {
                    p["components"].push_back(c["components"][0]);
                } else {
                    kept.push_back(c);
                }
            }
            p["children"] = kept;
            (*ComponentOf(p, "Platform"))["maxVolume"] = s.capacity;
            (*ComponentOf(p, "Platform"))["_platforms"] = neighbours;
        } else {
            p = {{"template", "templates/platform.json"},
                 {"overrides",
                  {{"", {{"Platform", {{"maxVolume", s.capacity}, {"_platforms", neighbours}}}}}}},
                 {"children", nlohmann::json::array()}};
        }
        p["name"] = name;
        p["position"] = position;
        if (!s.gate.empty()) {
            p["children"].push_back(Gate(s, l.firstForm));
        }
        if (s.enemies > 0) {
            p["children"].push_back(Enemies(s.enemies, l.firstForm));
        }
        return p;
    }

    nlohmann::json Boss(const Layout& l, float z) const {
        if (!l.firstForm) {
            return {{"template", "templates/boss_platform.json"},
                    {"position", {0, 1, z}},
                    {"overrides", {{"Boss", {{"Boss", {{"hp", l.bossHp}}}}}}}};
        }
        nlohmann::json boss = Template("boss_platform.json");
        LevelJson::Rebase(boss, "BossPlatform");
        boss["position"] = {0, 1, z};
        for (nlohmann::json& c : boss["children"]) {
            if (c["name"] == "Boss") {
                (*ComponentOf(c, "Boss"))["hp"] = l.bossHp;
            }
        }
        return boss;
    }

    nlohmann::json Carrier(const Layout& l) const {
        if (!l.firstForm) {
            return {{"template", "templates/carrier.json"}, {"position", {0, 2.05, 0}}};
        }
        nlohmann::json carrier = Template("carrier.json");
        LevelJson::Rebase(carrier, "Carrier");
        carrier["position"] = {0, 2.05, 0};
        nlohmann::json components = nlohmann::json::array();
        for (nlohmann::json& c : carrier["components"]) {
            if (c["type"] == "CarrierGround") {
                continue;
            }
            if (c["type"] == "Rigidbody") {
                c = {{"type", "Rigidbody"},
                     {"mass", 20},
                     {"drag", 4},
                     {"constraints", {"FreezeRotation", "FreezePositionX", "FreezePositionZ"}}};
            }
            if (c["type"] == "SphereCollider") {
                c.erase("isTrigger");
            }
            components.push_back(c);
        }
        carrier["components"] = components;
        LevelJson::PutCrowd(carrier, Template("soldier.json"), l.crowd);
        return carrier;
    }

    std::string assets_;
};

}  // namespace app::testing
