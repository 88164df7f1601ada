#pragma once

#include <epoxy/gl.h>

#include "engine/render/GlProgram.h"

namespace th {

/// Edge smoothing after the fact, in one full-screen pass: where the picture's brightness changes
/// sharply, each pixel is blended with up to six neighbours along the edge (its row for a mostly
/// horizontal edge, its column for a mostly vertical one), so stair steps soften into ramps; where
/// that blend would reach past the edge (a corner, a thin line) only the two nearest are blended, and
/// flat regions are copied as they are. Nine unfiltered texel reads a pixel: a software rasteriser
/// affords them where multisampling, or filtered reads at computed places, cost it too much.
/// Needs a current GLES 3 context for its whole life.
class GlFxaa {
public:
    GlFxaa();
    ~GlFxaa();
    GlFxaa(const GlFxaa&) = delete;
    GlFxaa& operator=(const GlFxaa&) = delete;

    bool Valid() const { return program_.Valid(); }
    /// Draws `texture` smoothed over the bound framebuffer, texel for pixel: the viewport must start at
    /// 0, 0 and be the texture's size. Blending, depth and stencil tests must be off.
    void Draw(GLuint texture) const;

private:
    GlProgram program_;
    GLuint vao_ = 0;
    GLint sourceUniform_ = -1;
};

}  // namespace th
