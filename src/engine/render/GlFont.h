#pragma once

#include <array>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace th {

/// One TrueType font baked into a single-channel GL texture (printable ASCII, 32..126) with stb_truetype,
/// plus a white texel so untextured quads can share the texture and be drawn in the same batch.
/// Needs a current GL context for its whole life. A font file that cannot be read or baked is logged
/// once; the font is then invalid and text is not drawn (images still are).
class GlFont {
public:
    static constexpr int kBakeSize = 64;  ///< default pixel height the glyphs are baked at
    static constexpr int kAtlasWidth = 1024;

    /// One glyph quad: `min`/`max` in pixels at the bake size, relative to the pen on the baseline,
    /// y up; `uvMin`/`uvMax` in the texture.
    struct Quad {
        glm::vec2 min, max, uvMin, uvMax;
    };

    /// `bakeSize`: the pixel height glyphs are baked at (16..160); text drawn larger than it blurs, so
    /// a font for titles is baked bigger. The texture is as tall as the glyphs need.
    explicit GlFont(const std::string& path, int bakeSize = kBakeSize);
    ~GlFont();
    GlFont(const GlFont&) = delete;
    GlFont& operator=(const GlFont&) = delete;

    bool Valid() const { return texture_ != 0 && baked_; }
    GLuint Texture() const { return texture_; }
    glm::vec2 WhiteUv() const { return whiteUv_; }
    int BakeSize() const { return bakeSize_; }
    /// Baseline to top of the tallest glyph, and to the bottom of the lowest (negative), at the bake size.
    float Ascent() const { return ascent_; }
    float Descent() const { return descent_; }
    /// The quad of `c` at the pen, and how far the pen moves; characters outside the baked range are
    /// drawn as '?'.
    float Glyph(char c, Quad& quad) const;
    /// The advance of a whole line at the bake size.
    float Width(const std::string& line) const;

private:
    struct Baked {
        unsigned short x0, y0, x1, y1;
        float xoff, yoff, xadvance;
    };
    std::array<Baked, 95> glyphs_{};
    int bakeSize_ = kBakeSize;
    int atlasHeight_ = 512;
    GLuint texture_ = 0;
    bool baked_ = false;
    glm::vec2 whiteUv_{0.0f};
    float ascent_ = 0.0f;
    float descent_ = 0.0f;
};

}  // namespace th
