#include "engine/render/GlFxaa.h"

namespace th {
namespace {

// One triangle that covers the screen.
const char* const kVertex = R"(#version 300 es
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Every read is an unfiltered texelFetch of a whole texel: a software rasteriser fetches one for a small
// fraction of what a filtered read at a computed position costs it.
const char* const kFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uSource;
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
    fragColor = vec4(hi - lo < max(0.05, hi * 0.15) ? m : smoothed, 1.0);
}
)";

}  // namespace

GlFxaa::GlFxaa() : program_(kVertex, kFragment, "fxaa") {
    glGenVertexArrays(1, &vao_);
    sourceUniform_ = program_.Uniform("uSource");
}

GlFxaa::~GlFxaa() {
    glDeleteVertexArrays(1, &vao_);
}

void GlFxaa::Draw(GLuint texture) const {
    if (!program_.Valid()) {
        return;
    }
    program_.Use();
    glUniform1i(sourceUniform_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

}  // namespace th
