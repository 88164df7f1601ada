/*
 * Makes a scene template that plays one chosen level, by editing the scene's JSON in memory; the
 * file on disk is not written. `Load` works in stages, physics layers, level, edited scene, and
 * stops at the first that fails. `SceneWithLevel` does the editing and hands back text, which the
 * library then loads under the scene file's own path.
 */
#include "app/LevelScene.h"

#include <nlohmann/json.hpp>

#include "engine/core/AssetPath.h"
#include "engine/core/JsonBounds.h"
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
    // Empty can only mean failure: a successful edit yields at least an object with its "nodes".
    if (text.empty()) {
        return {};
    }
    return library.LoadText(sceneFile, text, true, errors);
}

std::string LevelScene::SceneWithLevel(const std::string& sceneFile, const std::string& levelFile,
                                       std::vector<std::string>& errors) {
    std::string text;
    std::string why;
    if (!th::AssetPath::ReadText(sceneFile, text, why)) {
        errors.push_back(sceneFile + ": /: " + why);
        return {};
    }
    // The ordered type keeps keys in the file's order when dumped, where plain `nlohmann::json`
    // would sort them.
    nlohmann::ordered_json doc;
    if (!th::JsonBounds::Parse(text, doc, why)) {
        errors.push_back(sceneFile + ": " + why);
        return {};
    }
    if (!doc.is_object() || !doc.contains("nodes")) {
        errors.push_back(sceneFile + ": /: not a scene file (an object with a \"nodes\" list)");
        return {};
    }
    int managers = 0;
    const std::string ref = "template:" + levelFile;
    // An explicit stack: the parse bounds the depth, and the walk never grows the call stack with it.
    std::vector<nlohmann::ordered_json*> open;
    // If "nodes" is not a list the stack stays empty, and the run ends in the missing-manager
    // error below.
    if (doc["nodes"].is_array()) {
        for (nlohmann::ordered_json& node : doc["nodes"]) {
            open.push_back(&node);
        }
    }
    // Last in, first out: for roots A (with child C) and B, the visits go B, A, C. The order does
    // not matter, since each manager gets the same reference. The stacked pointers stay valid
    // because the loop changes only component objects and never resizes a node list.
    while (!open.empty()) {
        nlohmann::ordered_json& node = *open.back();
        open.pop_back();
        if (!node.is_object()) {
            continue;
        }
        if (auto c = node.find("components"); c != node.end() && c->is_array()) {
            for (nlohmann::ordered_json& component : *c) {
                // A "type" that is not a string simply compares unequal, so odd components pass
                // through unchanged.
                if (component.is_object() && component.contains("type") &&
                    component["type"] == "LevelManager") {
                    // Assignment adds the key where the designer left it out and overwrites it
                    // otherwise.
                    component["guideLevel"] = ref;
                    component["levels"] = nlohmann::ordered_json::array({ref});
                    ++managers;
                }
            }
        }
        if (auto k = node.find("children"); k != node.end() && k->is_array()) {
            for (nlohmann::ordered_json& child : *k) {
                open.push_back(&child);
            }
        }
    }
    if (managers == 0) {
        errors.push_back(sceneFile + ": /nodes: no LevelManager component to load the level with");
        return {};
    }
    return doc.dump();
}

}  // namespace app
