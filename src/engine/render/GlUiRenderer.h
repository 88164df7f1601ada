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
class Component;

/// Draws every active Canvas over the 3D picture, in screen pixels: canvases by `sortingOrder` (equal:
/// scene order), each one's Images and Texts in hierarchy order, alpha blended, each filling the
/// rectangle its RectTransform gives (rotations and scales included). Images are their colour; a
/// sprite name draws a simple icon of that colour (a diamond, a speaker, a phone; "_off" crosses it
/// out; "guide_hand" a pointing hand, its fingertip at the top left; other names the whole
/// rectangle; "panel" a rounded card with a rim; "button" a rounded key standing on a darker lip, which
/// sinks onto it while pressed). Texts use the default font with their rich-text colours, or the display
/// font (baked large, for titles) when their font is "display". Playing particle effects on a canvas are
/// drawn as discs (chips when their colours spread), 100 canvas units a metre, in hierarchy order with
/// the graphics: an effect listed before a panel is drawn behind it. Labels from the 3D view are written
/// under every canvas, each with a dark edge so it reads on water and sand alike; a label any part of
/// which lies under a UI backing of alpha 0.5 or more is not drawn at all, so world text never shows
/// through the UI nor is cut by its edge. Needs a current GL context for its whole life. A steady frame
/// allocates nothing.
class GlUiRenderer {
public:
    /// The pixel height the display font is baked at: a 96-unit title on a tall phone stays sharp.
    static constexpr int kDisplayBakeSize = 112;

    GlUiRenderer(const std::string& fontPath, const std::string& displayFontPath);
    ~GlUiRenderer();
    GlUiRenderer(const GlUiRenderer&) = delete;
    GlUiRenderer& operator=(const GlUiRenderer&) = delete;

    /// Draws into the bound framebuffer, which is `Screen` sized: `Prepare`, then `Submit`.
    /// `labels` are written first, under every canvas, centred on their points.
    void Draw(const Scene& scene, std::span<const GlSceneRenderer::Label> labels);
    /// Lays out what `scene` shows now, without drawing. With `foldShade`, a flat image that covers
    /// the whole screen and comes first in the lowest canvas (a page's dimming) is not drawn but left
    /// in `Shade()` for the caller to lay over the 3D view while copying it, and the labels under it
    /// are coloured as the shade would have left them: the same picture without a blended pass over
    /// every pixel. The caller must then lay the shade over every pixel of the view. `canvases`, when
    /// given, are the scene's canvases as a walk of its active nodes finds them this frame (the scene
    /// renderer's `Canvases()`), which spares a walk of the whole scene; null walks it.
    void Prepare(const Scene& scene, std::span<const GlSceneRenderer::Label> labels, bool foldShade = false,
                 const std::vector<Canvas*>* canvases = nullptr);
    /// The shade the last `Prepare` folded: each pixel of the view becomes mix(pixel, rgb, a); alpha 0
    /// when none was folded.
    const Color& Shade() const { return shade_; }
    /// Draws what the last `Prepare` laid out into the bound framebuffer; may be called again to draw
    /// the same picture elsewhere.
    void Submit();
    /// Draw calls of the last `Draw`: one per run of vertices between changes of font, or between
    /// glyphs and untextured shapes.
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

    /// A run of `vertices_` drawn with one font's texture (null: untextured shapes, which a software
    /// rasteriser draws for a fraction of the cost of a texture read a pixel), up to the next
    /// segment's first vertex.
    struct Segment {
        size_t first;
        const GlFont* font;
    };

    void AddCanvas(Canvas& canvas);
    /// Notes the rectangles of a canvas's opaque backings, which hide the world labels under them.
    void AddCovers(Canvas& canvas);
    /// Whether the box from `min` to `max` (screen pixels) reaches under one of those backings.
    bool Covered(glm::vec2 min, glm::vec2 max) const;
    /// Glyphs from here on come from `font`.
    void UseFont(const GlFont& font);
    /// The vertices from here on are drawn with `font`'s texture (null: untextured).
    void Batch(const GlFont* font);
    /// A box with round corners (radius `radius` pixels) filling the frame, less `inset` pixels a side.
    void AddRoundBox(const Frame& frame, float radius, float inset, glm::vec2 lift, const Color& color);
    void AddLabel(const GlSceneRenderer::Label& label);
    void AddImage(Image& image, const Frame& frame);
    /// Whether `frame` is upright and covers the whole screen.
    static bool CoversScreen(const Frame& frame);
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
    GlProgram solid_;
    GlFont font_;
    GlFont display_;
    const GlFont* current_ = nullptr;  ///< the font glyphs come from
    std::vector<Segment> segments_;
    std::vector<Frame> covers_;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Canvas*> canvases_;
    std::vector<Graphic*> graphics_;
    std::vector<Component*> components_;
    int drawCalls_ = 0;
    Color shade_{0, 0, 0, 0};
    bool foldShade_ = false;    ///< a covering image may still become `shade_`
    size_t labelVertices_ = 0;  ///< the labels' vertices, first in `vertices_`
};

}  // namespace th
