#pragma once

#include <functional>

#include "engine/render/ScreenCapture.h"

namespace th {

class GlRenderer;

/// The window's capture: writes the renderer's last frame as a PNG (stb_image_write), and passes window
/// size requests to the window through `resize`.
class GlScreenCapture : public ScreenCapture {
public:
    /// `renderer` is not owned and must outlive this capture (or be uninstalled first).
    GlScreenCapture(GlRenderer& renderer, std::function<void(int, int)> resize)
        : renderer_(renderer), resize_(std::move(resize)) {}

    void RequestWindowSize(int width, int height) override;
    /// False with a logged error when no frame was drawn yet or the file cannot be written.
    bool Capture(const std::filesystem::path& path) override;

private:
    GlRenderer& renderer_;
    std::function<void(int, int)> resize_;
};

}  // namespace th
