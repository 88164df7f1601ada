#pragma once

#include <epoxy/gl.h>

#include "engine/render/GlProgram.h"

namespace th {

/// Edge smoothing after the fact, in one full-screen pass: where the picture's brightness changes
/// sharply, each pixel is blended along the edge's direction with up to four samples of the source,
/// so stair steps soften into a ramp; flat regions are copied as they are. It costs about nine texture
/// reads a pixel, which a software rasteriser affords where multisampling does not. The source may be
/// smaller than the target (a render scale): it is then also stretched with filtering.
/// Needs a current GLES 3 context for its whole life.
class GlFxaa {
public:
    GlFxaa();
    ~GlFxaa();
    GlFxaa(const GlFxaa&) = delete;
    GlFxaa& operator=(const GlFxaa&) = delete;

    bool Valid() const { return program_.Valid(); }
    /// Draws `texture` (`sourceWidth` x `sourceHeight` texels, linear filtering set by the caller's
    /// texture) smoothed over the whole bound framebuffer, whose viewport must be set. Blending, depth
    /// and stencil tests must be off.
    void Draw(GLuint texture, int sourceWidth, int sourceHeight) const;

private:
    GlProgram program_;
    GLuint vao_ = 0;
    GLint texelUniform_ = -1;
    GLint sourceUniform_ = -1;
};

}  // namespace th
