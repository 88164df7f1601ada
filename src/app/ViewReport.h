#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace th {
class Camera;
class Scene;
class Text;
}  // namespace th

namespace app {

/// What a player sees of the numbers in a picture of the running scene: each world label in view of
/// the main camera, and each UI panel that covers the 3D view. Pixels count from the picture's top left.
class ViewReport {
public:
    struct Label {
        std::string text;      ///< as shown, without markup
        glm::vec2 centre{0};   ///< pixels
        glm::vec2 size{0};     ///< pixels, the label's estimated drawn box (see `th::Text::WorldExtent`)
        std::string platform;  ///< the platform the label belongs to; empty for none
        glm::vec2 platformCentre{0};
        const th::Text* source = nullptr;  ///< the label's text, valid while the scene runs
    };
    struct Panel {
        std::string ui;     ///< its name ("HUD")
        glm::vec4 rect{0};  ///< x, y, width, height in pixels
    };

    /// The shown world labels with text in front of the main camera, in scene order; empty without a
    /// main camera.
    static std::vector<Label> Labels(const th::Scene& scene);
    /// The covering panels drawn now, in scene order.
    static std::vector<Panel> Panels(const th::Scene& scene);
    /// Writes one JSON object a line: every label (`{"text", "x", "y", "w", "h", "platform",
    /// "platformX", "platformY"}`), then every panel (`{"ui", "rect": [x, y, w, h]}`). False when the
    /// file cannot be written or there is no main camera.
    static bool WriteJsonLines(const th::Scene& scene, const std::string& path);
};

}  // namespace app
