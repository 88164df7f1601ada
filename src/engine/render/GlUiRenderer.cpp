/*
 * Turns world labels and the scene's canvases into one list of coloured triangles in `Screen`
 * pixels, then draws that list with blending. Prepare does the first half on the CPU and Submit
 * the second with GL, so Prepare must run first; Draw does both. Canvas graphics and effects are
 * broken down by the Add methods into glyph quads and solid triangles, which go to `vertices_` in
 * painting order, as nothing here is depth tested. `segments_` remembers where the list changes
 * between a font atlas and plain colour, and each non-empty segment costs one draw call.
 */
#include "engine/render/GlUiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/constants.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/ParticleMotion.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace th {
namespace {

// Maps pixels with a bottom left origin to clip space: on a 750 x 1334 screen (0, 0) goes to (-1,
// -1) and (375, 667) to the centre.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The atlas's red channel is the glyph's coverage and scales alpha alone. Prepare relies on this
// when it shades labels through their vertex colours; a colour taken from the texture would break
// that.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

// Plain shapes sample no texture, so their texture coordinates may hold anything and no atlas
// needs to be bound.
const char* kSolidFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

/// Lines of a text: one more than its line breaks, across all its colour runs.
size_t LineCount(const std::vector<TextRun>& runs) {
    // Starts at one, so an empty text still takes up a line, and a trailing line break adds an
    // empty one.
    size_t lines = 1;
    for (const TextRun& run : runs) {
        lines += static_cast<size_t>(std::count(run.text.begin(), run.text.end(), '\n'));
    }
    return lines;
}

/// Calls f(character, colour) for each character of line `line` (split at '\n' across the runs).
template <class F>
void EachOfLine(const std::vector<TextRun>& runs, size_t line, F&& f) {
    size_t current = 0;
    for (const TextRun& run : runs) {
        for (char ch : run.text) {
            if (ch == '\n') {
                if (++current > line) {
                    return;
                }
            } else if (current == line) {
                f(ch, run.color);
            }
        }
    }
}

// The length is tested first because the unsigned subtraction would wrap round for a string
// shorter than the tail.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

GlUiRenderer::GlUiRenderer(const std::string& fontPath, const std::string& displayFontPath)
    : program_(kVertex, kFragment, "ui"),
      solid_(kVertex, kSolidFragment, "ui solid"),
      font_(fontPath),
      display_(displayFontPath, kDisplayBakeSize) {
    // Needs a current GL context. The vertex array keeps the three attribute layouts and the
    // buffer they read, so Submit only has to bind it. Locations 0, 1 and 2 must match those in
    // `kVertex`, and the offsets follow `Vertex`.
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
}

GlUiRenderer::~GlUiRenderer() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void GlUiRenderer::Draw(const Scene& scene, std::span<const GlSceneRenderer::Label> labels) {
    Prepare(scene, labels);
    Submit();
}

// Rebuilds the whole list from nothing. Labels go in before the canvases, so the UI is painted
// over them. With `foldShade`, a plain image that covers the screen beneath the rest of the UI may
// end up in `shade_` instead of the list, and is then left for the caller to lay over the view. A
// null `canvases` means the scene is searched here.
void GlUiRenderer::Prepare(const Scene& scene, std::span<const GlSceneRenderer::Label> labels, bool foldShade,
                           const std::vector<Canvas*>* canvases) {
    vertices_.clear();
    shade_ = Color{0, 0, 0, 0};
    segments_.clear();
    current_ = nullptr;
    UseFont(font_);
    canvases_.clear();
    if (canvases) {
        // Copied, because the sort below reorders the list and the caller's must stay as it is.
        canvases_.assign(canvases->begin(), canvases->end());
    } else {
        scene.FindAll<Canvas>(canvases_, false);
    }
    // Insertion sort: stable, in place, and the canvases are few.
    for (size_t i = 1; i < canvases_.size(); ++i) {
        // The strict comparison keeps canvases of equal order as they were found: orders 5, 0, 5
        // become 0, 5, 5 with the first 5 still ahead of the second.
        for (size_t j = i; j > 0 && canvases_[j - 1]->sortingOrder > canvases_[j]->sortingOrder; --j) {
            std::swap(canvases_[j - 1], canvases_[j]);
        }
    }
    // The backings of all active canvases must be known before the first label, since AddLabel
    // tests against them.
    covers_.clear();
    for (Canvas* canvas : canvases_) {
        if (canvas->IsActiveAndEnabled()) {
            AddCovers(*canvas);
        }
    }
    for (const GlSceneRenderer::Label& label : labels) {
        AddLabel(label);
    }
    // Marks the end of the label vertices. AddImage compares the list's size with it to tell
    // whether any UI has been added, and the shading below stops at it.
    labelVertices_ = vertices_.size();
    foldShade_ = foldShade;
    for (Canvas* canvas : canvases_) {
        if (canvas->IsActiveAndEnabled()) {
            AddCanvas(*canvas);
        }
    }
    foldShade_ = false;
    // Each channel moves towards the shade by the shade's alpha: a white label under black at 0.6
    // becomes 1 + (0 - 1) * 0.6 = 0.4. The label's own alpha stays, as it still blends over the
    // view.
    if (shade_.a > 0.0f) {
        // A label blended over the view and then shaded equals the shaded label blended over the shaded
        // view: the glyph shader takes its colour from the vertex only.
        for (size_t i = 0; i < labelVertices_; ++i) {
            Color& v = vertices_[i].color;
            v.r += (shade_.r - v.r) * shade_.a;
            v.g += (shade_.g - v.g) * shade_.a;
            v.b += (shade_.b - v.b) * shade_.a;
        }
    }
}

// True only for an upright frame whose box holds the whole screen. A frame tilted by more than a
// thousandth of a pixel is refused, as its bounding box could reach the corners while the image
// does not. Taking min and max allows for mirrored frames.
bool GlUiRenderer::CoversScreen(const Frame& frame) {
    if (std::abs(frame.right.y) > 1e-3f || std::abs(frame.up.x) > 1e-3f) {
        return false;
    }
    const glm::vec2 far = frame.origin + frame.right + frame.up;
    const glm::vec2 lo = glm::min(frame.origin, far), hi = glm::max(frame.origin, far);
    return lo.x <= 0.0f && lo.y <= 0.0f && hi.x >= static_cast<float>(Screen::Width()) &&
           hi.y >= static_cast<float>(Screen::Height());
}

// Reads what Prepare left and changes none of it. With an unusable program or an empty list
// nothing is drawn and the count of draw calls stays at zero.
void GlUiRenderer::Submit() {
    drawCalls_ = 0;
    if (!program_.Valid() || !solid_.Valid() || vertices_.empty()) {
        return;
    }
    // A uniform belongs to the program in use when it is set, so each program needs its own copy
    // of the screen size.
    for (const GlProgram* program : {&program_, &solid_}) {
        program->Use();
        glUniform2f(program->Uniform("uScreen"), static_cast<float>(Screen::Width()),
                    static_cast<float>(Screen::Height()));
    }
    program_.Use();
    glUniform1i(program_.Uniform("uAtlas"), 0);
    // Tracks the bound program so that neighbouring segments of the same kind, such as two fonts,
    // do not switch it again. It must start as the program used last above.
    const GlProgram* inUse = &program_;
    glActiveTexture(GL_TEXTURE0);
    // The order of the list alone decides what lies on top. Depth testing is still off when Submit
    // returns.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    // Binding the vertex array does not bind GL_ARRAY_BUFFER, which the upload below needs.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    for (size_t i = 0; i < segments_.size(); ++i) {
        const size_t first = segments_[i].first;
        // A segment ends where the next begins, the last at the end of the list: starts of 0, 600
        // and 660 among 900 vertices draw 600, 60 and 240.
        const size_t end = i + 1 < segments_.size() ? segments_[i + 1].first : vertices_.size();
        if (end > first) {
            const GlFont* font = segments_[i].font;
            const GlProgram* program = font ? &program_ : &solid_;
            if (program != inUse) {
                program->Use();
                inUse = program;
            }
            if (font) {
                glBindTexture(GL_TEXTURE_2D, font->Texture());
            }
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
            ++drawCalls_;
        }
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Adds one canvas's own tree in the order of the walk.
void GlUiRenderer::AddCanvas(Canvas& canvas) {
    // Graphics and effects in one walk of the hierarchy, so what is listed later is drawn over.
    components_.clear();
    canvas.GetNode().GetComponentsInChildren<Component>(components_, false);
    for (Component* component : components_) {
        // A canvas below this one draws its own tree.
        if (!component->IsActiveAndEnabled() || Canvas::Of(component->GetNode()) != &canvas) {
            continue;
        }
        // Effects are not graphics, so they are handled before the cast to Graphic. They share the
        // walk so that an effect is painted between the graphics listed before and after it.
        if (auto* effect = dynamic_cast<ParticleEffect*>(component)) {
            if (effect->IsPlaying()) {
                AddParticles(*effect, canvas.ScaleFactor());
            }
            continue;
        }
        auto* g = dynamic_cast<Graphic*>(component);
        // A graphic without a rectangle has nowhere to go.
        RectTransform* rt = g ? g->GetRectTransform() : nullptr;
        if (!rt) {
            continue;
        }
        // The corners run round the rectangle from the origin: c[1] is along its up edge, c[3]
        // along its right edge and c[2] opposite. Keeping the edges as vectors carries rotation
        // and scale into all that is drawn in the frame.
        std::array<glm::vec2, 4> c;
        rt->GetWorldCorners(c);
        const Frame frame{c[0], c[3] - c[0], c[1] - c[0]};
        if (auto* image = dynamic_cast<Image*>(g)) {
            AddImage(*image, frame);
        } else if (auto* text = dynamic_cast<Text*>(g)) {
            // Screen pixels per canvas unit, measured on the rectangle so that the node's own
            // scale counts: 50 units spanning 75 pixels give 1.5. A rectangle with almost no
            // height cannot be measured and takes the canvas's factor.
            const float height = rt->GetRect().Size().y;
            const float ppu = height > 1e-3f ? glm::length(frame.up) / height : canvas.ScaleFactor();
            AddText(*text, frame, ppu);
        }
    }
}

// Collects the rectangles that labels must not reach under. Images less than half opaque are left
// out, since a label still reads through them.
void GlUiRenderer::AddCovers(Canvas& canvas) {
    graphics_.clear();
    canvas.GetNode().GetComponentsInChildren<Graphic>(graphics_, false);
    for (Graphic* g : graphics_) {
        auto* image = dynamic_cast<Image*>(g);
        RectTransform* rt = g->GetRectTransform();
        if (!image || !rt || !g->IsActiveAndEnabled() || image->color.a < 0.5f ||
            Canvas::Of(g->GetNode()) != &canvas) {
            continue;
        }
        // Only images that fill their rectangle: an icon leaves most of it open.
        const std::string& sprite = image->sprite;
        if (!sprite.empty() && sprite != "panel" && sprite != "button") {
            continue;
        }
        std::array<glm::vec2, 4> c;
        rt->GetWorldCorners(c);
        covers_.push_back({c[0], c[3] - c[0], c[1] - c[0]});
    }
}

// Tests a label's box against the upright bounding box of each cover, so a rotated cover counts
// for somewhat more than its own area. Touching is not overlap: for a cover from x = 100 to 200, a
// label starting at 200 is clear and one starting at 199 is not, if they also meet in y.
bool GlUiRenderer::Covered(glm::vec2 min, glm::vec2 max) const {
    for (const Frame& f : covers_) {
        const glm::vec2 far = f.origin + f.right + f.up;
        const glm::vec2 lo = glm::min(glm::min(f.origin, far), glm::min(f.origin + f.right, f.origin + f.up));
        const glm::vec2 hi = glm::max(glm::max(f.origin, far), glm::max(f.origin + f.right, f.origin + f.up));
        // A cover scaled down to nothing hides nothing, yet as a point or line inside the label's
        // box it would pass the test below.
        if (hi.x - lo.x < 1e-3f || hi.y - lo.y < 1e-3f) {
            continue;
        }
        if (max.x > lo.x && min.x < hi.x && max.y > lo.y && min.y < hi.y) {
            return true;
        }
    }
    return false;
}

// Sets the font AddGlyph reads. No segment is opened until a glyph is added, so changing fonts
// alone costs no draw call.
void GlUiRenderer::UseFont(const GlFont& font) {
    current_ = &font;
}

// Must be called before the vertices it is for are added, since a new segment starts at the list's
// present size. A null font stands for plain colour. Text, a box and text again make three
// segments, while two boxes in a row share one.
void GlUiRenderer::Batch(const GlFont* font) {
    if (segments_.empty() || segments_.back().font != font) {
        segments_.push_back({vertices_.size(), font});
    }
}

void GlUiRenderer::AddParticles(const ParticleEffect& effect, float canvasScale) {
    RectTransform* rt = effect.GetNode().GetComponent<RectTransform>();
    if (!rt) {
        return;
    }
    std::array<glm::vec2, 4> c;
    rt->GetWorldCorners(c);
    // The midpoint of two opposite corners is the rectangle's centre, however it is turned.
    const glm::vec2 origin = (c[0] + c[2]) * 0.5f;
    // A metre of an effect on a canvas is 100 canvas units, as the UI camera frames 13.34 m in 1334.
    const float pixels = 100.0f * canvasScale;
    // A frame of one pixel each way, which lets the shape methods below take positions in screen
    // pixels directly.
    const Frame screen{{0, 0}, {1, 0}, {0, 1}};
    const bool chip = effect.colorSpread > 0.0f;
    ParticleMotion::ForEach(effect, [&](const ParticleMotion::Particle& p) {
        const glm::vec2 at = origin + glm::vec2(p.offset.x, p.offset.y) * pixels;
        // At a canvas scale of 1.5 a metre is 150 pixels, so a particle of size 0.2 is 30 pixels
        // across and `half` is 15.
        const float half = 0.5f * p.size * pixels;
        if (chip) {
            // A paper chip that flips as it falls: its height swings with its spin.
            const float flip = std::abs(std::cos(p.seed * 6.2832f + p.age * 6.0f));
            AddBox(screen, at - glm::vec2(half, half * flip), at + glm::vec2(half, half * flip), p.color);
        } else {
            AddDisc(screen, at, glm::vec2(half), p.color);
        }
    });
}

// Adds one character as two triangles. `pen` and the glyph's box are measured along `right` and
// `up`, which are expected to be unit vectors, so text can lie on a turned rectangle. UseFont must
// have been called, and the caller moves the pen on by the advance that Glyph returns.
void GlUiRenderer::AddGlyph(char ch, const Color& color, float scale, glm::vec2 pen, glm::vec2 origin,
                            glm::vec2 right, glm::vec2 up) {
    GlFont::Quad q;
    current_->Glyph(ch, q);
    const glm::vec2 lo = pen + q.min * scale;
    const glm::vec2 hi = pen + q.max * scale;
    auto at = [&](float px, float py) { return origin + right * px + up * py; };
    Batch(current_);
    const Vertex v0{at(lo.x, lo.y), {q.uvMin.x, q.uvMin.y}, color};
    const Vertex v1{at(hi.x, lo.y), {q.uvMax.x, q.uvMin.y}, color};
    const Vertex v2{at(hi.x, hi.y), {q.uvMax.x, q.uvMax.y}, color};
    const Vertex v3{at(lo.x, hi.y), {q.uvMin.x, q.uvMax.y}, color};
    vertices_.insert(vertices_.end(), {v0, v1, v2, v0, v2, v3});
}

// Writes a label upright and centred on its point, or leaves it out altogether.
void GlUiRenderer::AddLabel(const GlSceneRenderer::Label& label) {
    if (!font_.Valid() || !label.runs || label.pixelHeight < 1.0f) {
        return;
    }
    UseFont(font_);
    // Descent is subtracted because it lies below the baseline as a negative number: with an
    // ascent of 30 and a descent of -10, a 20 pixel line gets a scale of 0.5.
    const float scale = label.pixelHeight / (font_.Ascent() - font_.Descent());
    const size_t lineCount = LineCount(*label.runs);
    // The block of lines centred on the point, each line centred on it horizontally.
    const float top = label.screen.y + label.pixelHeight * static_cast<float>(lineCount) * 0.5f;
    // Six hundredths of the line's height but at least a pixel: 2.4 for a 40 pixel line, 1 for a
    // 10 pixel one.
    const float edge = std::max(1.0f, label.pixelHeight * 0.06f);
    GlFont::Quad q;
    // A label cut by a backing's edge reads as a wrong number ("24" as "2"): one that reaches under a
    // backing is not drawn at all.
    float widest = 0.0f;
    // The whole block is measured before a single glyph is added, so a label turned away below
    // leaves no vertices behind.
    for (size_t line = 0; line < lineCount; ++line) {
        float width = 0.0f;
        EachOfLine(*label.runs, line, [&](char ch, const Color&) { width += font_.Glyph(ch, q) * scale; });
        widest = std::max(widest, width);
    }
    // The dark edge belongs to the label's extent, so it is kept clear of backings too.
    const glm::vec2 half(widest * 0.5f + edge,
                         label.pixelHeight * static_cast<float>(lineCount) * 0.5f + edge);
    if (Covered(label.screen - half, label.screen + half)) {
        return;
    }
    for (size_t line = 0; line < lineCount; ++line) {
        float width = 0.0f;
        EachOfLine(*label.runs, line, [&](char ch, const Color&) { width += font_.Glyph(ch, q) * scale; });
        // Two 20 pixel lines around y = 100 have their top at 120; with a scaled ascent of 15 the
        // baselines fall at 105 and 85.
        const float baseline = top - label.pixelHeight * static_cast<float>(line) - font_.Ascent() * scale;
        const glm::vec2 start(label.screen.x - width * 0.5f, baseline);
        // A dark edge first: the line drawn offset to eight sides, then itself over it.
        for (int k = 0; k < 9; ++k) {
            // Passes 0 to 7 step round the circle by 45 degrees and pass 8 is the face. The face
            // has to come last or the edge would be painted over it.
            const bool face = k == 8;
            const float angle = static_cast<float>(k) * glm::quarter_pi<float>();
            const glm::vec2 offset =
                face ? glm::vec2(0.0f) : glm::vec2(std::cos(angle), std::sin(angle)) * edge;
            float x = 0.0f;
            EachOfLine(*label.runs, line, [&](char ch, const Color& color) {
                // The edge's alpha follows the character's, so a label that fades out takes its
                // outline with it.
                const Color c = face ? color : Color{0.05f, 0.1f, 0.2f, 0.75f * color.a};
                AddGlyph(ch, c, scale, glm::vec2(x, 0.0f), start + offset, {1, 0}, {0, 1});
                x += font_.Glyph(ch, q) * scale;
            });
        }
    }
}

// Picks the shape by sprite name first and looks at the image type only for names not handled by
// then, so a "panel" or "button" is drawn whole even if its type is Filled. Coordinates are
// fractions of the frame, with y upwards.
void GlUiRenderer::AddImage(Image& image, const Frame& frame) {
    const Color& color = image.color;
    // A clear image (a page that only catches presses) draws nothing: a full-screen one would cost a
    // software rasteriser a blended pass over every pixel.
    if (color.a <= 0.0f) {
        return;
    }
    const std::string& sprite = image.sprite;
    // The lower triangle comes to a point at the bottom and is widest at 0.6 of the height; the
    // other two form the flat-topped crown above it.
    if (sprite == "diamond") {
        AddTriangle(frame, {0.5f, 0.0f}, {1.0f, 0.6f}, {0.0f, 0.6f}, color);
        AddTriangle(frame, {0.0f, 0.6f}, {1.0f, 0.6f}, {0.75f, 0.9f}, color);
        AddTriangle(frame, {0.0f, 0.6f}, {0.75f, 0.9f}, {0.25f, 0.9f}, color);
        return;
    }
    if (sprite == "guide_hand" || sprite == "hand") {
        AddHand(frame, color);
        return;
    }
    const float side = std::min(glm::length(frame.right), glm::length(frame.up));
    if (sprite == "panel") {
        // A card with a light rim: the rim first, the face inset over it.
        const float rim = std::max(2.0f, side * 0.015f);
        const Color edge{std::min(1.0f, color.r * 1.6f + 0.25f), std::min(1.0f, color.g * 1.6f + 0.25f),
                         std::min(1.0f, color.b * 1.6f + 0.25f), color.a};
        // The face's radius is smaller by the rim's width, so both corners share a centre and the
        // rim is equally wide all round: a shorter side of 400 gives a radius of 32, a rim of 6
        // and a face radius of 26.
        AddRoundBox(frame, side * 0.08f, 0.0f, {0, 0}, edge);
        AddRoundBox(frame, side * 0.08f - rim, rim, {0, 0}, color);
        return;
    }
    if (sprite == "button") {
        // A key on a darker lip; pressed, it sinks onto the lip. The top half is lighter, as if lit.
        const Button* button = image.GetComponent<Button>();
        const bool down = button && button->IsPressed();
        const float lip = std::max(3.0f, glm::length(frame.up) * 0.09f);
        const float radius = side * 0.28f;
        const Color dark{color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, color.a};
        const Color light{std::min(1.0f, color.r * 0.35f + 0.65f), std::min(1.0f, color.g * 0.35f + 0.65f),
                          std::min(1.0f, color.b * 0.35f + 0.65f), color.a * 0.35f};
        // Normalising a vector of zero length would give NaN, so a flat frame falls back to
        // straight up.
        const glm::vec2 upUnit = glm::length(frame.up) > 1e-3f ? glm::normalize(frame.up) : glm::vec2(0, 1);
        // Moved up by the lip and shortened by it, the key ends level with the frame's top. For a
        // button 100 pixels tall the lip is 9 and the key spans 9 to 100; pressed, it keeps its
        // height and spans 3.15 to 94.15.
        const Frame key{frame.origin + upUnit * (down ? lip * 0.35f : lip), frame.right,
                        frame.up - upUnit * lip};
        // Painted from back to front: a faint shadow over the whole frame, the dark lip, the key,
        // then the shine on the key's upper half.
        AddRoundBox(frame, radius, 0.0f, {0, 0}, Color{0.0f, 0.0f, 0.0f, 0.25f * color.a});
        AddRoundBox(Frame{frame.origin, frame.right, frame.up - upUnit * lip * 0.6f}, radius, 0.0f, {0, 0},
                    dark);
        AddRoundBox(key, radius, 0.0f, {0, 0}, color);
        const Frame shine{key.At({0.0f, 0.5f}), key.right, key.up * 0.5f};
        AddRoundBox(shine, radius * 0.5f, side * 0.06f, {0, 0}, light);
        return;
    }
    // `rfind` from position 0 can only match at the start, so this asks whether the name begins
    // with "sound". This branch and the "vib" one do not return, which lets an "_off" name reach
    // the bar at the end.
    if (sprite.rfind("sound", 0) == 0) {
        AddBox(frame, {0.22f, 0.38f}, {0.4f, 0.62f}, color);
        AddTriangle(frame, {0.4f, 0.62f}, {0.4f, 0.38f}, {0.62f, 0.2f}, color);
        AddTriangle(frame, {0.4f, 0.62f}, {0.62f, 0.2f}, {0.62f, 0.8f}, color);
        if (!EndsWith(sprite, "_off")) {
            AddBox(frame, {0.7f, 0.4f}, {0.76f, 0.6f}, color);
            AddBox(frame, {0.82f, 0.32f}, {0.88f, 0.68f}, color);
        }
    } else if (sprite.rfind("vib", 0) == 0) {
        AddBox(frame, {0.36f, 0.2f}, {0.64f, 0.8f}, color);
        const Color screen{color.r * 0.3f, color.g * 0.3f, color.b * 0.3f, color.a};
        AddBox(frame, {0.4f, 0.3f}, {0.6f, 0.72f}, screen);
        if (!EndsWith(sprite, "_off")) {
            AddBox(frame, {0.22f, 0.35f}, {0.28f, 0.65f}, color);
            AddBox(frame, {0.72f, 0.35f}, {0.78f, 0.65f}, color);
        }
    } else if (image.type == ImageType::Filled) {
        // Clamped, so an amount outside 0 to 1 neither leaves the rectangle nor wraps round the
        // dial.
        const float f = std::clamp(image.fillAmount, 0.0f, 1.0f);
        if (image.fillMethod == FillMethod::Horizontal) {
            AddBox(frame, {0, 0}, {f, 1}, color);
        } else if (image.fillMethod == FillMethod::Vertical) {
            AddBox(frame, {0, 0}, {1, f}, color);
        } else {
            // Clockwise from the top: a fan from the centre to points on the rectangle's edge.
            const int steps = std::max(1, static_cast<int>(std::ceil(f * 64.0f)));
            // Angle 0 points up and grows clockwise. Dividing by the larger component pushes the
            // point out to the rectangle's edge: 45 degrees gives (1, 1), the upper right corner.
            auto edge = [](float angle) {
                const glm::vec2 d(std::sin(angle), std::cos(angle));
                return glm::vec2(0.5f) + d * (0.5f / std::max(std::abs(d.x), std::abs(d.y)));
            };
            // A quarter fill takes 16 steps, from the middle of the top edge to the middle of the
            // right one. An empty fill still makes one step, whose triangle has no area.
            for (int i = 0; i < steps; ++i) {
                const float a0 = glm::two_pi<float>() * f * static_cast<float>(i) / static_cast<float>(steps);
                const float a1 =
                    glm::two_pi<float>() * f * static_cast<float>(i + 1) / static_cast<float>(steps);
                AddTriangle(frame, {0.5f, 0.5f}, edge(a0), edge(a1), color);
            }
        }
        return;
    } else {
        // Nothing of the UI drawn yet: a covering image may be laid as the view is copied instead.
        if (foldShade_ && shade_.a <= 0.0f && vertices_.size() == labelVertices_ && CoversScreen(frame)) {
            // Just one image can be folded: from here on `shade_` has some alpha, so a second
            // covering image is added as a box.
            shade_ = color;
            return;
        }
        AddBox(frame, {0, 0}, {1, 1}, color);
        return;
    }
    // Only the "sound" and "vib" icons get here, as the other branches return. The red bar runs
    // from the lower left to the upper right.
    if (EndsWith(sprite, "_off")) {
        const Color cross{0.9f, 0.2f, 0.2f, color.a};
        AddTriangle(frame, {0.18f, 0.26f}, {0.26f, 0.18f}, {0.82f, 0.74f}, cross);
        AddTriangle(frame, {0.26f, 0.18f}, {0.82f, 0.74f}, {0.74f, 0.82f}, cross);
        AddTriangle(frame, {0.18f, 0.26f}, {0.82f, 0.74f}, {0.74f, 0.82f}, cross);
    }
}

// Lays lines out from the frame's edges without wrapping or clipping. The frame gives position,
// direction and alignment, while the size comes from the font size alone, so a stretched rectangle
// does not stretch its letters.
void GlUiRenderer::AddText(Text& text, const Frame& frame, float pixelsPerUnit) {
    // The display font is used only when it loaded; otherwise its texts fall back to the ordinary
    // font.
    const GlFont& font = text.font == "display" && display_.Valid() ? display_ : font_;
    if (!font.Valid() || text.fontSize <= 0) {
        return;
    }
    UseFont(font);
    const std::vector<TextRun>& runs = text.Runs();
    const size_t lineCount = LineCount(runs);
    // Glyph metrics are in pixels of the baked size: font size 40 at 1.5 pixels a unit, baked at
    // 60, gives a scale of 1.
    const float scale =
        static_cast<float>(text.fontSize) * pixelsPerUnit / static_cast<float>(font.BakeSize());
    const float ascent = font.Ascent() * scale;
    const float lineHeight = (font.Ascent() - font.Descent()) * scale;
    const float blockHeight = lineHeight * static_cast<float>(lineCount);
    const float width = glm::length(frame.right);
    const float height = glm::length(frame.up);
    const glm::vec2 right = width > 1e-4f ? frame.right / width : glm::vec2(1, 0);
    const glm::vec2 up = height > 1e-4f ? frame.up / height : glm::vec2(0, 1);
    // Relies on the alignment values counting row by row from the upper left: 5 gives row 1 and
    // column 2, middle right.
    const int anchor = static_cast<int>(text.alignment);
    const int row = anchor / 3;     // 0 upper, 1 middle, 2 lower
    const int column = anchor % 3;  // 0 left, 1 centre, 2 right
    // Measured up from the frame's lower edge: a 40 pixel block in a height of 100 has its top at
    // 100, 70 or 40.
    const float blockTop = row == 0 ? height : row == 1 ? (height + blockHeight) * 0.5f : blockHeight;
    GlFont::Quad q;
    for (size_t i = 0; i < lineCount; ++i) {
        float lineWidth = 0.0f;
        EachOfLine(runs, i, [&](char ch, const Color&) { lineWidth += font.Glyph(ch, q) * scale; });
        // A line wider than the frame starts at a negative x when centred, so it sticks out
        // equally on both sides: 140 in a width of 100 starts at -20.
        float x = column == 0 ? 0.0f : column == 1 ? (width - lineWidth) * 0.5f : width - lineWidth;
        const float baseline = blockTop - ascent - lineHeight * static_cast<float>(i);
        EachOfLine(runs, i, [&](char ch, const Color& color) {
            AddGlyph(ch, color, scale, glm::vec2(x, baseline), frame.origin, right, up);
            x += font.Glyph(ch, q) * scale;
        });
    }
}

void GlUiRenderer::AddTriangle(const Frame& frame, glm::vec2 a, glm::vec2 b, glm::vec2 c,
                               const Color& color) {
    // A null font opens or continues a plain colour segment; it has to come before the vertices.
    Batch(nullptr);
    vertices_.push_back({frame.At(a), {0.0f, 0.0f}, color});
    vertices_.push_back({frame.At(b), {0.0f, 0.0f}, color});
    vertices_.push_back({frame.At(c), {0.0f, 0.0f}, color});
}

void GlUiRenderer::AddBox(const Frame& frame, glm::vec2 min, glm::vec2 max, const Color& color) {
    AddTriangle(frame, min, {max.x, min.y}, max, color);
    AddTriangle(frame, min, max, {min.x, max.y}, color);
}

// Draws a rounded rectangle drawn in by `inset` pixels on each side and moved by `lift`. A frame
// with almost no extent, or one the inset uses up, draws nothing.
void GlUiRenderer::AddRoundBox(const Frame& frame, float radius, float inset, glm::vec2 lift,
                               const Color& color) {
    // In pixels along the frame's own axes, so corners stay round on any rectangle.
    const float w = glm::length(frame.right), h = glm::length(frame.up);
    if (w < 1e-3f || h < 1e-3f) {
        return;
    }
    const glm::vec2 ru = frame.right / w, uu = frame.up / h;
    const glm::vec2 origin = frame.origin + ru * (inset + lift.x) + uu * (inset + lift.y);
    const float iw = w - 2.0f * inset, ih = h - 2.0f * inset;
    if (iw <= 0.0f || ih <= 0.0f) {
        return;
    }
    // Held to half the shorter side, so the corners never overlap: 100 x 40 with a radius of 30
    // uses 20 and has fully round ends. A negative radius gives square corners.
    const float r = std::clamp(radius, 0.0f, 0.5f * std::min(iw, ih));
    const Frame px{origin, ru, uu};
    // A full-height middle and two side strips between the corners. They meet without overlapping,
    // so a translucent colour is not blended twice.
    AddBox(px, {r, 0.0f}, {iw - r, ih}, color);
    AddBox(px, {0.0f, r}, {r, ih - r}, color);
    AddBox(px, {iw - r, r}, {iw, ih - r}, color);
    constexpr int kSteps = 5;
    // In the order of the quadrants the angles below sweep, from the upper right anticlockwise.
    // Another order would turn the quarter circles the wrong way.
    const glm::vec2 centres[4] = {{iw - r, ih - r}, {r, ih - r}, {r, r}, {iw - r, r}};
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < kSteps; ++i) {
            const float a0 = glm::half_pi<float>() * (static_cast<float>(k) + static_cast<float>(i) / kSteps);
            const float a1 =
                glm::half_pi<float>() * (static_cast<float>(k) + static_cast<float>(i + 1) / kSteps);
            AddTriangle(px, centres[k], centres[k] + r * glm::vec2(std::cos(a0), std::sin(a0)),
                        centres[k] + r * glm::vec2(std::cos(a1), std::sin(a1)), color);
        }
    }
}

// The radius is given per axis in the frame's units, so a caller can keep the disc round on a
// frame that is not square.
void GlUiRenderer::AddDisc(const Frame& frame, glm::vec2 centre, glm::vec2 radius, const Color& color) {
    constexpr int kSteps = 14;
    for (int i = 0; i < kSteps; ++i) {
        const float a0 = glm::two_pi<float>() * static_cast<float>(i) / kSteps;
        const float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / kSteps;
        AddTriangle(frame, centre, centre + radius * glm::vec2(std::cos(a0), std::sin(a0)),
                    centre + radius * glm::vec2(std::cos(a1), std::sin(a1)), color);
    }
}

void GlUiRenderer::AddHand(const Frame& frame, const Color& color) {
    // A pointing hand in the frame's 0..1 space: the index finger up to the tip at (0.3, 0.9), three
    // curled fingers and the thumb below it, a cuff at the wrist. Drawn twice: a dark, slightly larger
    // silhouette, then the hand, so it reads on any background.
    const float w = glm::length(frame.right), h = glm::length(frame.up);
    const float aspect = w > 1e-3f && h > 1e-3f ? h / w : 1.0f;
    auto shape = [&](float grow, const Color& c, const Color& cuff) {
        // Growth is a fraction of the width, divided by the aspect for y so that the outline is
        // equally thick both ways: on a 100 x 200 frame 0.035 is 3.5 pixels across and 0.0175 of
        // the height, again 3.5.
        const glm::vec2 g(grow, grow / aspect);
        auto round = [&](glm::vec2 lo, glm::vec2 hi) {
            // A box with round ends along its long side.
            const glm::vec2 size = hi - lo;
            // Multiplying by the aspect puts both sides in units of the width, so the longer side
            // is judged as it looks on screen.
            if (size.y * aspect >= size.x) {
                const float r = size.x * 0.5f;
                const glm::vec2 rr(r, r / aspect);
                // The box stops a radius short of each end and the discs fill the rest. On a
                // square frame the index finger has a radius of 0.08: its box runs from 0.46 to
                // 0.84 and the caps reach 0.38 and 0.92.
                AddBox(frame, {lo.x - g.x, lo.y + rr.y}, {hi.x + g.x, hi.y - rr.y}, c);
                AddDisc(frame, {lo.x + r, hi.y - rr.y}, rr + g, c);
                AddDisc(frame, {lo.x + r, lo.y + rr.y}, rr + g, c);
            } else {
                const float r = size.y * 0.5f;
                // Here the radius is a fraction of the height, so it is x that needs converting.
                const glm::vec2 rr(r * aspect, r);
                AddBox(frame, {lo.x + rr.x, lo.y - g.y}, {hi.x - rr.x, hi.y + g.y}, c);
                AddDisc(frame, {lo.x + rr.x, lo.y + r}, rr + g, c);
                AddDisc(frame, {hi.x - rr.x, lo.y + r}, rr + g, c);
            }
        };
        round({0.22f, 0.38f}, {0.38f, 0.92f});  // index finger
        round({0.36f, 0.3f}, {0.52f, 0.58f});   // curled fingers
        round({0.5f, 0.28f}, {0.66f, 0.54f});
        round({0.64f, 0.26f}, {0.78f, 0.5f});
        round({0.22f, 0.12f}, {0.76f, 0.46f});  // palm
        round({0.02f, 0.26f}, {0.3f, 0.4f});    // thumb, out to the left
        AddBox(frame, {0.28f - g.x, 0.0f - g.y}, {0.72f + g.x, 0.14f + g.y}, cuff);
    };
    const Color edge{0.1f, 0.12f, 0.2f, 0.85f * color.a};
    // The grown silhouette has to go first, or it would cover the hand.
    shape(0.035f, edge, edge);
    shape(0.0f, color, Color{0.3f, 0.55f, 0.95f, color.a});
}

}  // namespace th
