#pragma once

#include <span>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/render/EdgeTiles.h"
#include "engine/render/GlProgram.h"

namespace th {

/// Edge smoothing after the fact, in one pass over the rectangles asked for: where the picture's brightness
/// changes sharply, each pixel is blended with up to six neighbours along the edge (its row for a mostly
/// horizontal edge, its column for a mostly vertical one), so stair steps soften into ramps; where
/// that blend would reach past the edge (a corner, a thin line) only the two nearest are blended, and
/// flat regions are copied as they are. Nine unfiltered texel reads a pixel: a software rasteriser
/// affords them where multisampling, or filtered reads at computed places, cost it too much.
/// Needs a current GLES 3 context for its whole life. A steady frame allocates nothing.
class GlFxaa {
public:
    GlFxaa();
    ~GlFxaa();
    GlFxaa(const GlFxaa&) = delete;
    GlFxaa& operator=(const GlFxaa&) = delete;

    bool Valid() const { return program_.Valid() && copy_.Valid(); }
    /// Draws `texture` into the bound framebuffer, texel for pixel: smoothed in `smooth`, copied as it
    /// is in `copy`; what lies outside both is not touched. Every pixel drawn is then shaded towards
    /// `shade`'s colour by its alpha (0: as it is). The viewport must start at 0, 0 and be the texture's
    /// size. Blending, depth and stencil tests must be off.
    void Draw(GLuint texture, std::span<const EdgeTiles::Rect> smooth, std::span<const EdgeTiles::Rect> copy,
              const Color& shade = Color{0, 0, 0, 0});

private:
    GlProgram program_;
    GlProgram copy_;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLint sourceUniform_ = -1, sizeUniform_ = -1;
    GLint copySourceUniform_ = -1, copySizeUniform_ = -1;
    GLint shadeUniform_ = -1, copyShadeUniform_ = -1;
    std::vector<glm::vec2> corners_;  ///< two triangles a rectangle, pixels
};

}  // namespace th
