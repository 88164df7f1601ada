#include "app/LevelScene.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/TemplateLibrary.h"
#include "engine/physics/PhysicsConfig.h"

namespace app {

th::TemplateRef LevelScene::Load(th::TemplateLibrary& library, const std::string& sceneFile,
                                 const std::string& levelFile, std::vector<std::string>& errors) {
    if (!th::LoadPhysicsConfig(library.AssetsRoot() + "/physics.json", errors)) {
        return {};
    }
    // The level first, so that its own problems are reported under its own name; the scene's reference
    // to it then finds it loaded.
    if (!library.Load(levelFile, errors)) {
        return {};
    }
    const std::string text = SceneWithLevel(sceneFile, levelFile, errors);
    if (text.empty()) {
        return {};
    }
    return library.LoadText(sceneFile, text, true, errors);
}

std::string LevelScene::SceneWithLevel(const std::string& sceneFile, const std::string& levelFile,
                                       std::vector<std::string>& errors) {
    std::ifstream in(sceneFile, std::ios::binary);
    if (!in) {
        errors.push_back(sceneFile + ": /: cannot read the file");
        return {};
    }
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("nodes")) {
        errors.push_back(sceneFile + ": /: not a scene file (an object with a \"nodes\" list)");
        return {};
    }
    int managers = 0;
    const std::string ref = "template:" + levelFile;
    const auto visit = [&](auto&& self, nlohmann::ordered_json& node) -> void {
        if (!node.is_object()) {
            return;
        }
        if (auto c = node.find("components"); c != node.end() && c->is_array()) {
            for (nlohmann::ordered_json& component : *c) {
                if (component.is_object() && component.value("type", "") == "LevelManager") {
                    component["guideLevel"] = ref;
                    component["levels"] = nlohmann::ordered_json::array({ref});
                    ++managers;
                }
            }
        }
        if (auto k = node.find("children"); k != node.end() && k->is_array()) {
            for (nlohmann::ordered_json& child : *k) {
                self(self, child);
            }
        }
    };
    if (doc["nodes"].is_array()) {
        for (nlohmann::ordered_json& node : doc["nodes"]) {
            visit(visit, node);
        }
    }
    if (managers == 0) {
        errors.push_back(sceneFile + ": /nodes: no LevelManager component to load the level with");
        return {};
    }
    return doc.dump();
}

}  // namespace app
