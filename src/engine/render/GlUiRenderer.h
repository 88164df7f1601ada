#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/render/GlFont.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlSceneRenderer.h"

namespace th {

class Scene;
class Canvas;
class Image;
class Text;
class Graphic;
class ParticleEffect;

/// Draws every active Canvas over the 3D picture, in screen pixels: canvases by `sortingOrder` (equal:
/// scene order), each one's Images and Texts in hierarchy order, alpha blended, each filling the
/// rectangle its RectTransform gives (rotations and scales included). Images are their colour; a
/// sprite name draws a simple icon of that colour (a diamond, a speaker, a phone; "_off" crosses it
/// out; "guide_hand" a pointing hand, its fingertip at the top left; other names the whole
/// rectangle). Texts use the default font with their rich-text colours. Playing particle effects on a
/// canvas are drawn over its graphics as discs (chips when their colours spread), 100 canvas units a
/// metre. Labels from the 3D view are
/// written under every canvas, each with a dark edge so it reads on water and sand alike.
/// Needs a current GL context for its whole life. A steady frame allocates nothing.
class GlUiRenderer {
public:
    explicit GlUiRenderer(const std::string& fontPath);
    ~GlUiRenderer();
    GlUiRenderer(const GlUiRenderer&) = delete;
    GlUiRenderer& operator=(const GlUiRenderer&) = delete;

    /// Draws into the bound framebuffer, which is `Screen` sized.
    /// `labels` are written first, under every canvas, centred on their points.
    void Draw(const Scene& scene, std::span<const GlSceneRenderer::Label> labels);
    /// Draw calls of the last `Draw` (0 or 1).
    int LastDrawCalls() const { return drawCalls_; }

private:
    struct Vertex {
        glm::vec2 position;  ///< screen pixels, bottom left origin
        glm::vec2 uv;
        Color color;
    };
    /// A rectangle as drawn: its bottom-left corner and its two edges, in screen pixels.
    struct Frame {
        glm::vec2 origin, right, up;
        glm::vec2 At(glm::vec2 f) const { return origin + right * f.x + up * f.y; }
    };

    void AddCanvas(Canvas& canvas);
    void AddLabel(const GlSceneRenderer::Label& label);
    void AddImage(Image& image, const Frame& frame);
    void AddText(Text& text, const Frame& frame, float pixelsPerUnit);
    /// A triangle in the frame's 0..1 coordinates, untextured.
    void AddTriangle(const Frame& frame, glm::vec2 a, glm::vec2 b, glm::vec2 c, const Color& color);
    void AddBox(const Frame& frame, glm::vec2 min, glm::vec2 max, const Color& color);
    /// An ellipse in the frame's 0..1 coordinates.
    void AddDisc(const Frame& frame, glm::vec2 centre, glm::vec2 radius, const Color& color);
    void AddHand(const Frame& frame, const Color& color);
    /// A playing effect on a canvas, centred on its rectangle; `canvasScale` pixels per canvas unit.
    void AddParticles(const ParticleEffect& effect, float canvasScale);
    /// One line of glyphs from `x` on `baseline` (pixels, frame axes), `scale` times the baked size.
    void AddGlyph(char ch, const Color& color, float scale, glm::vec2 pen, glm::vec2 origin, glm::vec2 right,
                  glm::vec2 up);

    GlProgram program_;
    GlFont font_;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Canvas*> canvases_;
    std::vector<Graphic*> graphics_;
    std::vector<ParticleEffect*> effects_;
    int drawCalls_ = 0;
};

}  // namespace th
