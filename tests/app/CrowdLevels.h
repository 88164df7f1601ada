/*
 * Builds a playable level as JSON by copying asset templates, changing names, positions and a few
 * component fields, and dumping the result to a file. `Write` is the one entry point: it lines the
 * platforms up along z and chains them by "@Name" references, so a route can only go from one to
 * the next. The private helpers each return a finished piece by value, and `Write` appends it to
 * the level's children. No state changes between calls, so one object can write many levels.
 */
#pragma once

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "LevelJson.h"

namespace app::testing {

/// Small levels for crowd tests, built from the shipped templates: a start platform, one more platform
/// (with enemies or a gate when asked), optionally the boss platform, and the carrier with its crowd.
/// The level's platforms are named "Start", "Target" and "BossPlatform".
class CrowdLevels {
public:
    explicit CrowdLevels(std::string assets) : assets_(std::move(assets)) {}

    struct Layout {
        int crowd = 10;
        float startY = 2.0f;  ///< the start platform's height above the water (at 0)
        int startCapacity = 30;
        // Also the height of "Next", which `Write` places level with the target.
        float targetY = 2.0f;
        int targetCapacity = 10;
        int enemies = 0;
        /// A gate on the target: "" for none, else "Add", "Sub" or "Multiply" with `gateValue`.
        std::string gate;
        int gateValue = 0;
        bool boss = false;  ///< a boss platform after the target
        // Read only when `boss` is set.
        int bossHp = 10;
        /// Capacity of a plain platform "Next" after the target (before the boss, if any); 0 for none.
        int nextCapacity = 0;
    };

    /// Writes the level to `path` and returns the path.
    std::string Write(const Layout& layout, const std::string& path) const {
        // The doubled braces make `components` an array holding one object.
        nlohmann::json level = {
            {"name", "CrowdLevel"},
            {"components",
             {{{"type", "LevelItem"}, {"Player", "@Carrier"}, {"cameraStartTran", "@CameraStart"}}}},
            {"children", nlohmann::json::array()}};
        auto& children = level["children"];

        nlohmann::json start = Platform("Start", layout.startY, layout.startCapacity, {"@Target"});
        // The link out of the last plain platform. With `boss` set and `nextCapacity` 0 the target
        // itself gets it, giving Start, Target, BossPlatform; with `nextCapacity` 1000 the target
        // points to "Next" and "Next" gets it. Without a boss it is an empty array, so the chain
        // ends there.
        const nlohmann::json afterNext =
            layout.boss ? nlohmann::json::array({"@BossPlatform"}) : nlohmann::json::array();
        nlohmann::json target =
            Platform("Target", layout.targetY, layout.targetCapacity,
                     layout.nextCapacity > 0 ? nlohmann::json::array({"@Next"}) : afterNext);
        target["position"][2] = 8.0f;
        if (layout.enemies > 0) {
            target["children"].push_back(Enemies(layout.enemies));
        }
        // The gate template is a whole platform, of which only the "Gate" child is grafted onto
        // the target. Its fields are set before `push_back`, since that stores a copy.
        if (!layout.gate.empty()) {
            nlohmann::json gate = Template("platform_gate.json");
            for (nlohmann::json& c : gate["children"]) {
                if (c["name"] == "Gate") {
                    for (nlohmann::json& comp : c["components"]) {
                        if (comp["type"] == "MultipleArea") {
                            comp["multipleType"] = layout.gate;
                            comp["value"] = layout.gateValue;
                        }
                    }
                    target["children"].push_back(c);
                }
            }
        }
        // These are copies too, so every change to the target has to come before this point.
        children.push_back(start);
        children.push_back(target);
        if (layout.nextCapacity > 0) {
            nlohmann::json next = Platform("Next", layout.targetY, layout.nextCapacity, afterNext);
            next["position"][2] = 15.0f;
            children.push_back(next);
        }
        if (layout.boss) {
            nlohmann::json boss = Template("boss_platform.json");
            LevelJson::Rebase(boss, "BossPlatform");
            boss["position"] = {0.0f, 1.0f, 22.0f};
            for (nlohmann::json& c : boss["children"]) {
                if (c["name"] == "Boss") {
                    for (nlohmann::json& comp : c["components"]) {
                        if (comp["type"] == "Boss") {
                            comp["hp"] = layout.bossHp;
                        }
                    }
                }
            }
            children.push_back(boss);
        }
        children.push_back(Carrier(layout.crowd, layout.startY));
        children.push_back({{"name", "CameraStart"}, {"position", {0, 14, -9}}, {"rotation", {50, 0, 0}}});
        // The temporary stream closes at the end of this statement, so the text is flushed before
        // the caller gets the path.
        std::ofstream(path) << level.dump(1);
        return path;
    }

private:
    nlohmann::json Template(const std::string& name) const { return LevelJson::Template(assets_, name); }

    // `neighbours` is an array of "@Name" strings. It is moved into the component, so this relies
    // on the template having a single "Platform" component. The platform starts at z 0, and
    // callers shift it along the chain.
    nlohmann::json Platform(const std::string& name, float y, int capacity, nlohmann::json neighbours) const {
        nlohmann::json p = Template("platform.json");
        LevelJson::Rebase(p, name);
        p["name"] = name;
        p["position"] = {0.0f, y, 0.0f};
        for (nlohmann::json& comp : p["components"]) {
            if (comp["type"] == "Platform") {
                comp["maxVolume"] = capacity;
                comp["_platforms"] = std::move(neighbours);
            }
        }
        return p;
    }

    // The template's first enemy is the pattern for all of them, so it is copied out before the
    // array is cleared. Each `push_back` copies the pattern again, which lets the loop rename and
    // move it: a count of 3 gives Enemy1 to Enemy3. Yields null when the template has no "Enemies"
    // child.
    nlohmann::json Enemies(int count) const {
        nlohmann::json group = Template("platform_enemies.json");
        for (nlohmann::json& c : group["children"]) {
            if (c["name"] == "Enemies") {
                nlohmann::json one = c["children"][0];
                c["children"] = nlohmann::json::array();
                for (int i = 0; i < count; ++i) {
                    one["name"] = "Enemy" + std::to_string(i + 1);
                    one["position"] = LevelJson::Ring(i, 0.35f);
                    c["children"].push_back(one);
                }
                return c;
            }
        }
        return {};
    }

    // Starts the carrier 0.05 above the given platform height, so a `startY` of 2.0 puts it at
    // 2.05.
    nlohmann::json Carrier(int crowd, float y) const {
        nlohmann::json carrier = Template("carrier.json");
        LevelJson::Rebase(carrier, "Carrier");
        carrier["position"] = {0.0f, y + 0.05f, 0.0f};
        LevelJson::PutCrowd(carrier, Template("soldier.json"), crowd);
        return carrier;
    }

    std::string assets_;
};

}  // namespace app::testing
