/*
 * Bakes the printable ASCII glyphs of a font file into one single-channel texture and lays out
 * characters from it. The constructor does all the file and GL work, so it needs a current
 * context; Glyph and Width then only read the stored table. A small white block shares the texture
 * with the glyphs, so solid shapes can be drawn without changing the binding.
 */
#include "engine/render/GlFont.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <stb/stb_truetype.h>

#include "engine/platform/Log.h"

namespace th {

GlFont::GlFont(const std::string& path, int bakeSize) : bakeSize_(std::clamp(bakeSize, 16, 160)) {
    // 95 glyphs in rows of 1024 texels: a 64 px bake needs about 300 rows, and the rows needed grow
    // with the square of the size (more rows of glyphs, each taller).
    const int rows = 320 * bakeSize_ * bakeSize_ / (kBakeSize * kBakeSize) + 8;
    // Doubling keeps the height a power of two: at bakeSize_ equal to kBakeSize, rows is 328 and
    // the height becomes 512.
    atlasHeight_ = 64;
    while (atlasHeight_ < rows) {
        atlasHeight_ *= 2;
    }
    const int atlasHeight = atlasHeight_;
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (data.empty()) {
        Log::Error("GL: cannot read the font file " + path + "; text is not drawn");
        return;
    }
    // stb keeps a pointer into data rather than a copy, so data has to outlive info.
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        Log::Error("GL: " + path + " is not a TrueType font; text is not drawn");
        return;
    }
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    // The bake below uses the same pixel height, so these metrics and the glyph offsets share one
    // scale; ascent_ - descent_ comes to bakeSize_.
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(bakeSize_));
    ascent_ = static_cast<float>(ascent) * scale;
    descent_ = static_cast<float>(descent) * scale;

    std::vector<unsigned char> pixels(static_cast<size_t>(kAtlasWidth) * atlasHeight, 0);
    std::array<stbtt_bakedchar, 95> chars{};
    const int used = stbtt_BakeFontBitmap(data.data(), 0, static_cast<float>(bakeSize_), pixels.data(),
                                          kAtlasWidth, atlasHeight, 32, 95, chars.data());
    // A positive result is the first unused row; the white texel goes in the last rows, below it.
    if (used <= 0 || used > atlasHeight - 4) {
        // Only the glyph table is skipped here: the texture, with its white block, is still
        // uploaded.
        Log::Error("GL: the glyphs of " + path + " do not fit the font texture; text is not drawn");
    } else {
        baked_ = true;
        for (size_t i = 0; i < chars.size(); ++i) {
            glyphs_[i] = {chars[i].x0,   chars[i].y0,   chars[i].x1,      chars[i].y1,
                          chars[i].xoff, chars[i].yoff, chars[i].xadvance};
        }
    }
    for (int y = atlasHeight - 4; y < atlasHeight; ++y) {
        for (int x = 0; x < 4; ++x) {
            pixels[static_cast<size_t>(y) * kAtlasWidth + x] = 255;
        }
    }
    // The shared corner of the middle four texels of the 4 x 4 block, so linear filtering blends
    // white with white only.
    whiteUv_ = glm::vec2(2.0f / kAtlasWidth, (atlasHeight - 2.0f) / atlasHeight);

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The rows are single bytes without padding. This is context state and stays at 1 for later
    // uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasWidth, atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

GlFont::~GlFont() {
    if (texture_ != 0) {
        glDeleteTextures(1, &texture_);
    }
}

float GlFont::Glyph(char c, Quad& quad) const {
    // Anything outside 32..126 is shown as a question mark, including line breaks and each byte of
    // a multi-byte UTF-8 character.
    const int index = (c >= 32 && c <= 126) ? c - 32 : '?' - 32;
    const Baked& b = glyphs_[static_cast<size_t>(index)];
    // stb's offsets are y down from the baseline; ours are y up.
    quad.min = {b.xoff, -(b.yoff + static_cast<float>(b.y1 - b.y0))};
    quad.max = {b.xoff + static_cast<float>(b.x1 - b.x0), -b.yoff};
    const auto height = static_cast<float>(atlasHeight_);
    // Bitmap rows run from the top down, so the quad's lower edge takes y1 and its upper edge y0.
    quad.uvMin = {static_cast<float>(b.x0) / kAtlasWidth, static_cast<float>(b.y1) / height};
    quad.uvMax = {static_cast<float>(b.x1) / kAtlasWidth, static_cast<float>(b.y0) / height};
    return b.xadvance;
}

float GlFont::Width(const std::string& line) const {
    float w = 0.0f;
    Quad q;
    for (char c : line) {
        // Sums advances without kerning, in pixels at the baked size; an empty line gives 0.
        w += Glyph(c, q);
    }
    return w;
}

}  // namespace th
