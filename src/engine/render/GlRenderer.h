#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/GlFxaa.h"
#include "engine/render/GlSceneRenderer.h"
#include "engine/render/GlUiRenderer.h"

namespace th {

class Scene;

/// Draws whole frames: the main camera's 3D view into an offscreen scene picture (multisampled where
/// the context offers it, and at a reduced resolution on screens with many pixels), resolved into a
/// picture of `Screen`'s size, then the UI at full resolution over it, then a copy to the window. A view
/// that is not multisampled goes through the edge-smoothing pass `GlFxaa` at its own size, on the
/// tiles where the scene renderer drew solid shapes (copied elsewhere), before it is stretched.
/// Keeping the picture offscreen means it can still be read after the window's buffers were swapped,
/// so a capture asked for at any point of a frame gets the frame last drawn. It is also the cheaper
/// way on a software rasteriser: a view drawn into the window and smoothed there in place needs a copy
/// out of the window's picture, which Mesa draws (window pictures run top down) at the cost of a third
/// pass of every rasteriser thread a frame; and drawing the open water into the window again, instead
/// of copying it, costs more than the copy. Needs a current GLES 3
/// context from construction to destruction. A steady frame allocates nothing.
class GlRenderer {
public:
    /// What the last frame cost: draw calls of the scene and the UI, triangles and instances drawn.
    struct Stats {
        int drawCalls = 0;
        size_t triangles = 0;
        size_t instances = 0;
        glm::ivec2 sceneSize{0};    ///< pixels the 3D view was drawn at
        int samples = 0;            ///< multisampling of the 3D view (1: none)
        bool smoothed = false;      ///< the 3D view went through the edge-smoothing pass
        size_t smoothedPixels = 0;  ///< of the 3D view, where shapes may have edges (when smoothed)
    };

    /// Screens up to this many pixels draw the 3D view at full resolution; larger ones scale it down
    /// to about this many, so a tall phone (1080 x 2340) keeps 30 frames a second on a slow GPU.
    static constexpr double kFullResolutionPixels = 1.0e6;

    /// The multisampling chosen when none is asked for: 4 where the context offers it, none on a software
    /// rasteriser, where 4 samples cost a fifth of the frame budget at 300 soldiers.
    static constexpr int kChooseSamples = 0;

    /// `fontPath`: the TrueType file for UI text; `displayFontPath` the one for texts whose font is
    /// "display" (titles; empty: `fontPath`). `samples`: the multisampling of the 3D view (clamped to
    /// what the context offers; 1 for none), or `kChooseSamples`. `smoothEdges`: a 3D view without
    /// multisampling goes through the edge-smoothing pass, so no edge shows stair steps.
    explicit GlRenderer(const std::string& fontPath, int samples = kChooseSamples, bool smoothEdges = true,
                        const std::string& displayFontPath = "");
    /// True when the current context draws on the CPU (Mesa's llvmpipe or softpipe, SwiftShader).
    static bool SoftwareRasteriser();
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
    const Stats& LastStats() const { return stats_; }
    /// The labels of the last frame (texts in the world, gate signs), far to near, in `Screen` pixels.
    std::span<const GlSceneRenderer::Label> Labels() const { return scene_.Labels(); }
    /// The last drawn frame as RGBA rows from the top; empty before the first frame.
    std::vector<unsigned char> ReadPixels();

    /// The fraction of the screen's width and height the 3D view is drawn at: 1 up to
    /// `kFullResolutionPixels`, less above, never below 0.25.
    static float RenderScale(int width, int height);

private:
    struct Target {
        GLuint framebuffer = 0, colour = 0, depth = 0;
        int width = 0, height = 0, samples = 0;
        bool texture = false;  ///< `colour` is a texture (to be sampled), not a renderbuffer
    };
    /// (Re)creates the pictures when the screen size changed; false when GL refuses them.
    bool EnsureTargets(int width, int height);
    /// `texture`: the colour is a sampled texture (single-sampled only).
    bool MakeTarget(Target& target, int width, int height, int samples, bool depth, bool texture = false);
    static void DeleteTarget(Target& target);
    /// The smoothed 3D view, stretched to `Screen` size if scaled, and the UI's last layout, into
    /// `framebuffer` (`Screen` sized; 0 is the window). Leaves it bound.
    void Compose(GLuint framebuffer);
    /// Whether `Compose` draws the view through `fxaa_`'s runs, which cover every pixel of it.
    bool ComposedByRuns() const;
    /// The 3D view into the frame picture, resolved and stretched as needed (not smoothed).
    void CopyView();

    GlSceneRenderer scene_;
    GlUiRenderer ui_;
    GlFxaa fxaa_;
    int wantedSamples_ = 1;
    bool smoothEdges_ = true;
    bool smoothing_ = false;         ///< the current targets route the 3D view through `fxaa_`
    bool pictureStale_ = false;      ///< the last frame went to the window only; `picture_` is older
    bool viewDrawn_ = false;         ///< the last frame drew a 3D view (it had a main camera)
    Target scenePicture_;            ///< the 3D view: scaled, multisampled, with depth and stencil
    Target resolved_;                ///< the 3D view resolved or smoothed at its size, when it is scaled
    Target picture_;                 ///< the whole frame, `Screen` sized, unless the 3D view is that already
    const Target* frame_ = nullptr;  ///< what the UI draws into and captures read: picture_ or scenePicture_
    int width_ = 0;
    int height_ = 0;
    bool drawn_ = false;
    bool targetFailed_ = false;
    Stats stats_;
};

}  // namespace th
