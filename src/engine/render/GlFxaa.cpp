/*
 * Builds two shader programs that share one vertex stage and fills rectangles of the bound
 * framebuffer from a texture: one program blends along edges, the other copies texels, and both
 * then mix the result towards a shade colour. The constructor prepares one vertex array and
 * buffer. Draw refills that buffer with the smoothed rectangles first and the copied ones after,
 * so two draws share one upload. Because the shaders take gl_FragCoord as the texel position,
 * texture and viewport have to line up pixel for pixel.
 */
#include "engine/render/GlFxaa.h"

#include <algorithm>

namespace th {
namespace {

// Rectangles given in pixels.
const char* const kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPixel;
uniform vec2 uSize;
void main() {
    gl_Position = vec4(aPixel / uSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Every read is an unfiltered texelFetch of a whole texel: a software rasteriser fetches one for a small
// fraction of what a filtered read at a computed position costs it.
const char* const kFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uSource;
uniform vec4 uShade;
out vec4 fragColor;

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

vec3 Texel(ivec2 at, ivec2 top) { return texelFetch(uSource, clamp(at, ivec2(0), top), 0).rgb; }

void main() {
    ivec2 top = textureSize(uSource, 0) - 1;
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec3 m = Texel(at, top);
    vec3 n = Texel(at + ivec2(0, 1), top);
    vec3 s = Texel(at - ivec2(0, 1), top);
    vec3 e = Texel(at + ivec2(1, 0), top);
    vec3 w = Texel(at - ivec2(1, 0), top);
    float lm = Luma(m), ln = Luma(n), ls = Luma(s), le = Luma(e), lw = Luma(w);
    float lo = min(lm, min(min(ln, ls), min(le, lw)));
    float hi = max(lm, max(max(ln, ls), max(le, lw)));
    // The edge runs across the brightness gradient: a mostly horizontal edge is blended along the row,
    // so each stair step of it becomes a ramp as long as the blend; straight runs stay as they are.
    bool alongRow = abs(ln - ls) >= abs(le - lw);
    ivec2 step = alongRow ? ivec2(1, 0) : ivec2(0, 1);
    vec3 p1 = alongRow ? e : n;
    vec3 m1 = alongRow ? w : s;
    vec3 wide = (m + p1 + m1 + Texel(at + step * 2, top) + Texel(at - step * 2, top) + Texel(at + step * 3, top) +
                 Texel(at - step * 3, top)) * (1.0 / 7.0);
    vec3 narrow = (m * 2.0 + p1 + m1) * 0.25;
    // The wide blend is kept unless it reached past the edge (its brightness out of the local range),
    // as it does at a corner or a thin line.
    float lwide = Luma(wide);
    vec3 smoothed = (lwide < lo || lwide > hi) ? narrow : wide;
    // Low contrast is no edge: flat water and soft shading are copied as they are.
    fragColor = vec4(mix(hi - lo < max(0.05, hi * 0.15) ? m : smoothed, uShade.rgb, uShade.a), 1.0);
}
)";

// A copy by whole texels: on a software rasteriser cheaper than a blit, which filters.
const char* const kCopy = R"(#version 300 es
precision highp float;
uniform sampler2D uSource;
uniform vec4 uShade;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(texelFetch(uSource, ivec2(gl_FragCoord.xy), 0).rgb, uShade.rgb, uShade.a), 1.0);
}
)";

}  // namespace

// The attribute pointer set here keeps naming vbo_ inside the vertex array, so Draw can replace
// the buffer's contents without describing the layout again. Uniform locations are looked up once;
// those of a program that failed to build are -1, and Draw returns before using them.
GlFxaa::GlFxaa() : program_(kVertex, kFragment, "fxaa"), copy_(kVertex, kCopy, "copy") {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    sourceUniform_ = program_.Uniform("uSource");
    sizeUniform_ = program_.Uniform("uSize");
    copySourceUniform_ = copy_.Uniform("uSource");
    copySizeUniform_ = copy_.Uniform("uSize");
    shadeUniform_ = program_.Uniform("uShade");
    copyShadeUniform_ = copy_.Uniform("uShade");
}

GlFxaa::~GlFxaa() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

// Two empty spans draw nothing; a single empty one skips just its own pass. The texture must not
// be attached to the bound framebuffer, since GL leaves reading and writing one image in the same
// draw undefined.
void GlFxaa::Draw(GLuint texture, std::span<const EdgeTiles::Rect> smooth,
                  std::span<const EdgeTiles::Rect> copy, const Color& shade) {
    if (!Valid() || (smooth.empty() && copy.empty())) {
        return;
    }
    corners_.clear();
    for (const auto rects : {smooth, copy}) {
        for (const EdgeTiles::Rect& r : rects) {
            const glm::vec2 lo(static_cast<float>(r.x), static_cast<float>(r.y));
            const glm::vec2 hi(static_cast<float>(r.x + r.w), static_cast<float>(r.y + r.h));
            // Two triangles share the diagonal from lo to hi. A rectangle at 10, 20 sized 30 by 40
            // has hi at 40, 60 and gives (10,20) (40,20) (40,60), then (10,20) (40,60) (10,60).
            corners_.insert(corners_.end(), {lo, {hi.x, lo.y}, hi, lo, hi, {lo.x, hi.y}});
        }
    }
    // The vertex stage divides by this size: in a viewport 800 wide, x = 0 lands on -1 and x = 800
    // on 1 in clip space.
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners_.size() * sizeof(glm::vec2)),
                 corners_.data(), GL_STREAM_DRAW);
    // Six corners a rectangle: with 2 smoothed and 3 copied ones the buffer holds 30, the first
    // pass draws 12 from 0 and the second 18 from 12.
    const auto smoothCorners = static_cast<GLsizei>(smooth.size() * 6);
    auto pass = [&](const GlProgram& program, GLint source, GLint size, GLint shadeAt, GLint first,
                    GLsizei count) {
        if (count == 0) {
            return;
        }
        program.Use();
        glUniform1i(source, 0);
        glUniform2f(size, static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
        // An alpha outside 0..1 would make the shader's mix overshoot both colours, hence the
        // clamp.
        glUniform4f(shadeAt, shade.r, shade.g, shade.b, std::clamp(shade.a, 0.0f, 1.0f));
        glDrawArrays(GL_TRIANGLES, first, count);
    };
    pass(program_, sourceUniform_, sizeUniform_, shadeUniform_, 0, smoothCorners);
    pass(copy_, copySourceUniform_, copySizeUniform_, copyShadeUniform_, smoothCorners,
         static_cast<GLsizei>(corners_.size()) - smoothCorners);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

}  // namespace th
