/*
 * Works out where world labels and covering panels lie in the picture and writes them as JSON
 * lines. Label positions and sizes come from projecting world points through the main camera,
 * which the GameManager holds; panels give their own screen rectangles and need no camera.
 * WriteJsonLines gathers both and rounds them to whole pixels.
 */
#include "app/ViewReport.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/platforms/BasePlatform.h"
#include "game/ui/CoverPanel.h"

namespace app {
namespace {

// Null when there is no GameManager or its camera reference is empty; callers must check.
const th::Camera* MainCamera() {
    const game::GameManager* manager = game::GameManager::Instance();
    return manager ? manager->mainCamera.Get() : nullptr;
}

/// A world point in picture pixels from the top left; z is the depth (<= 0 behind the camera).
glm::vec3 Pixel(const th::Camera& camera, const glm::vec3& world) {
    const glm::vec3 screen = camera.WorldToScreenPoint(world);
    // Screen points count y upwards from the bottom, so it is flipped: at height 800, y 600
    // becomes 200. Depth passes through unchanged.
    return {screen.x, static_cast<float>(th::Screen::Height()) - screen.y, screen.z};
}

}  // namespace

std::vector<ViewReport::Label> ViewReport::Labels(const th::Scene& scene) {
    std::vector<Label> labels;
    const th::Camera* camera = MainCamera();
    if (!camera) {
        return labels;
    }
    // The camera's own right and up axes in world space. Half extents laid along them run parallel
    // to the picture, so their projections measure the width and height as drawn.
    const glm::quat rotation = camera->GetTransform().Rotation();
    const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
    const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
    std::vector<th::Text*> texts;
    scene.FindAll<th::Text>(texts);
    for (th::Text* text : texts) {
        if (!text->IsActiveAndEnabled() || !text->IsWorldSpace() || text->text.empty()) {
            continue;
        }
        const glm::vec3 centre = text->WorldCentre();
        const glm::vec3 at = Pixel(*camera, centre);
        // A point at or behind the camera has no meaningful place in the picture.
        if (at.z <= 0.0f) {
            continue;
        }
        const glm::vec2 half = text->WorldExtent() * 0.5f;
        const glm::vec3 side = Pixel(*camera, centre + right * half.x);
        const glm::vec3 top = Pixel(*camera, centre + up * half.y);
        Label label;
        label.text = text->PlainText();
        label.source = text;
        label.centre = glm::vec2(at);
        // Twice the distance from the centre to each edge point: a centre at x 200 and a side at x
        // 240 give a width of 80.
        label.size = {2.0f * glm::length(glm::vec2(side) - glm::vec2(at)),
                      2.0f * glm::length(glm::vec2(top) - glm::vec2(at))};
        // The search goes up from the label's node; with no platform found, the name stays empty
        // and the centre zero.
        if (const auto* platform = text->GetNode().GetComponentInParent<game::BasePlatform>()) {
            label.platform = platform->GetNode().Name();
            label.platformCentre = glm::vec2(Pixel(*camera, platform->GetTransform().Position()));
        }
        labels.push_back(std::move(label));
    }
    return labels;
}

std::vector<ViewReport::Panel> ViewReport::Panels(const th::Scene& scene) {
    std::vector<Panel> panels;
    std::vector<game::CoverPanel*> found;
    scene.FindAll(found);
    for (const game::CoverPanel* panel : found) {
        // Left unset here, and read only once ScreenRect has returned true.
        glm::vec4 rect;
        if (panel->Shown() && panel->ScreenRect(rect)) {
            panels.push_back({panel->ui, rect});
        }
    }
    return panels;
}

// The file is opened, and so emptied, before the camera is checked; a false result can leave an
// empty file behind.
bool ViewReport::WriteJsonLines(const th::Scene& scene, const std::string& path) {
    std::ofstream out(path);
    if (!out || !MainCamera()) {
        return false;
    }
    for (const Label& label : Labels(scene)) {
        nlohmann::ordered_json line;
        line["text"] = label.text;
        line["x"] = std::lround(label.centre.x);
        line["y"] = std::lround(label.centre.y);
        line["w"] = std::lround(label.size.x);
        line["h"] = std::lround(label.size.y);
        line["platform"] = label.platform;
        // A label without a platform has "platform" as an empty string and no platformX or
        // platformY.
        if (!label.platform.empty()) {
            line["platformX"] = std::lround(label.platformCentre.x);
            line["platformY"] = std::lround(label.platformCentre.y);
        }
        out << line.dump() << "\n";
    }
    for (const Panel& panel : Panels(scene)) {
        nlohmann::ordered_json line;
        line["ui"] = panel.ui;
        line["rect"] = {std::lround(panel.rect.x), std::lround(panel.rect.y), std::lround(panel.rect.z),
                        std::lround(panel.rect.w)};
        out << line.dump() << "\n";
    }
    // A stream error sticks, so this one test covers the writes in both loops.
    return static_cast<bool>(out);
}

}  // namespace app
