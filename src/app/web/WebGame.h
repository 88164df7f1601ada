#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <glm/glm.hpp>

#include "engine/platform/web/WebVibrationBridge.h"

namespace th {
class HeldAudioBackend;
class Scene;
class SdlMixerBackend;
class TemplateLibrary;
}  // namespace th

namespace app {

class AppServices;
class WindowSession;
class WebThemeMaker;

/// The game in a browser page: the window session on the page's canvas, the platform services with
/// progress in `dataDir` (the page copies its prefs file to the browser's persistent storage), sound, and the
/// shipped scene. The page calls `Frame` once per animation frame; it never blocks.
///
/// Hidden (the tab in the background, the phone locked) the game stops whole: no frames, no sound,
/// progress committed; shown again it goes on from the same instant. Lives as long as the page.
class WebGame {
public:
    WebGame();
    ~WebGame();
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    /// Opens the canvas at `size` CSS pixels and loads the scene; false with the reason on `err`.
    bool Start(glm::ivec2 size, const std::string& assets, const std::string& dataDir, std::ostream& err);
    /// One frame of real elapsed time (clamped by the scene), drawn and shown; nothing while hidden.
    /// True when a frame ran.
    bool Frame();
    /// Frames run so far.
    long long FramesRun() const { return frames_; }
    /// The page turned hidden (true) or visible again (false).
    void SetHidden(bool hidden);
    /// The canvas's new size in CSS pixels (the drawable follows at the device's pixel ratio).
    void Resize(glm::ivec2 size);

    /// `{"level":L,"coins":C,"state":"Start","crowd":N}`: the saved level index and coins, the game
    /// state's name and the crowd's size (0 while no level is loaded).
    std::string StateJson() const;
    /// The drag, in CSS pixels with y down, that aims at neighbour `index` of the platform the carrier
    /// stands on, as `{"dx":..,"dy":..}`; `null` while the player cannot aim or no such neighbour exists.
    std::string AimJson(int index) const;
    /// The buttons a tap would press now (active, enabled, interactable), as `[{"name":..,"x":..,"y":..}]`:
    /// each node's name after its parent's ("PassPage/Button") and the middle of its rectangle in CSS pixels
    /// from the canvas's top left.
    std::string ButtonsJson() const;
    /// Grows or shrinks the crowd to `count` soldiers (1..1000), as a gate would; false without a crowd.
    bool SetCrowd(int32_t count);

private:
    /// Drawable pixels per CSS pixel (1 before the window opens).
    float PixelsPerCss() const;

    std::unique_ptr<WindowSession> session_;
    std::unique_ptr<AppServices> services_;
    th::WebVibrationBridge vibration_;
    std::unique_ptr<th::SdlMixerBackend> audio_;
    std::unique_ptr<WebThemeMaker> theme_;             // the music, made over the first frames
    std::unique_ptr<th::HeldAudioBackend> themeHeld_;  // holds the music's voice until it is made
    std::unique_ptr<th::HeldAudioBackend> held_;       // holds every voice until the first frame is shown
    std::unique_ptr<th::TemplateLibrary> library_;
    std::unique_ptr<th::Scene> scene_;
    uint64_t last_ = 0;
    long long frames_ = 0;
    bool hidden_ = false;
};

}  // namespace app
