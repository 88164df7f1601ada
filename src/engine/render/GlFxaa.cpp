#include "engine/render/GlFxaa.h"

namespace th {
namespace {

// One triangle that covers the screen; its texture coordinates run 0..1 across the visible part.
const char* const kVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
out vec4 fragColor;

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
    // The four diagonal neighbours read unfiltered (cheaper on a software rasteriser); the centre
    // filtered, which also stretches a smaller source smoothly.
    ivec2 size = textureSize(uSource, 0);
    ivec2 at = ivec2(vUv * vec2(size));
    ivec2 top = size - 1;
    vec3 m = texture(uSource, vUv).rgb;
    float lnw = Luma(texelFetch(uSource, clamp(at + ivec2(-1, -1), ivec2(0), top), 0).rgb);
    float lne = Luma(texelFetch(uSource, clamp(at + ivec2(1, -1), ivec2(0), top), 0).rgb);
    float lsw = Luma(texelFetch(uSource, clamp(at + ivec2(-1, 1), ivec2(0), top), 0).rgb);
    float lse = Luma(texelFetch(uSource, clamp(at + ivec2(1, 1), ivec2(0), top), 0).rgb);
    float lm = Luma(m);
    float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
    // Low contrast is no edge: copying it keeps flat water sharp and cheap.
    if (hi - lo < max(0.05, hi * 0.15)) {
        fragColor = vec4(m, 1.0);
        return;
    }
    // The gradient across the edge, turned along it; filtered reads along the edge blend it.
    vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
    float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uSource, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(uSource, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uSource, vUv - dir * 0.5).rgb + texture(uSource, vUv + dir * 0.5).rgb);
    // The wider blend is kept unless it reached past the edge (its brightness out of the local range).
    float lb = Luma(b);
    fragColor = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
)";

}  // namespace

GlFxaa::GlFxaa() : program_(kVertex, kFragment, "fxaa") {
    glGenVertexArrays(1, &vao_);
    texelUniform_ = program_.Uniform("uTexel");
    sourceUniform_ = program_.Uniform("uSource");
}

GlFxaa::~GlFxaa() {
    glDeleteVertexArrays(1, &vao_);
}

void GlFxaa::Draw(GLuint texture, int sourceWidth, int sourceHeight) const {
    if (!program_.Valid() || sourceWidth <= 0 || sourceHeight <= 0) {
        return;
    }
    program_.Use();
    glUniform1i(sourceUniform_, 0);
    glUniform2f(texelUniform_, 1.0f / static_cast<float>(sourceWidth),
                1.0f / static_cast<float>(sourceHeight));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

}  // namespace th
