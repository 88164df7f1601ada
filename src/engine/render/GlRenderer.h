#pragma once

#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/GlSceneRenderer.h"
#include "engine/render/GlUiRenderer.h"

namespace th {

class Scene;

/// Draws whole frames: the main camera's 3D view, then the UI, into an offscreen picture of `Screen`'s
/// size that is then copied to the window. Keeping the picture offscreen means it can still be read
/// after the window's buffers were swapped, so a capture asked for at any point of a frame gets the
/// frame last drawn. Needs a current GLES 3 context from construction to destruction.
class GlRenderer {
public:
    /// `fontPath`: the TrueType file for UI text.
    explicit GlRenderer(const std::string& fontPath);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Draws `scene` at the current `Screen` size and copies it to the default framebuffer. With no main
    /// camera the picture is cleared to black, and the UI is still drawn.
    void Render(const Scene& scene);
    /// True once a frame was drawn.
    bool HasFrame() const { return drawn_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    /// The last drawn frame as RGBA rows from the top; empty before the first frame.
    std::vector<unsigned char> ReadPixels() const;

private:
    /// (Re)creates the offscreen picture when the screen size changed; false when GL refuses it.
    bool EnsureTarget(int width, int height);
    void DeleteTarget();

    GlSceneRenderer scene_;
    GlUiRenderer ui_;
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    GLuint depth_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool drawn_ = false;
    bool targetFailed_ = false;
};

}  // namespace th
