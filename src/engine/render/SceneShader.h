#pragma once

#include <string>

namespace th {

/// The GLES 3 programs the 3D surfaces are drawn with, instanced (see `GlInstance`), and the layout
/// of their per-frame uniform block. One source, built once per pattern: a software rasteriser runs
/// both sides of a branch, so each pattern gets a program holding only its own code.
///
/// `uMode` picks the pass: 0 lit surfaces; 1 the silhouette only (for the stencil mask of an
/// outline; colour writes are off); 2 the outline: the silhouette pushed out along the screen-space
/// normal by `outlineWidth` pixels, in the instance colour. Patterns:
/// 0 the whole surface; 1 a ring that swells and fades (a ripple; planes); 2 an arrow along +Z
/// (planes); 3 water: the grid bends into moving waves and glints; 4 a gem: hard sparkle; 5 a blob
/// shadow: an unlit disc (planes) in the instance colour, fading out towards its rim.
struct SceneShader {
    static const char* const kVertex;
    static const char* const kFragment;
    static constexpr int kSurface = 0, kRipple = 1, kArrow = 2, kWater = 3, kGem = 4, kShadow = 5,
                         kPatterns = 6;
    /// The full source of one stage (`kVertex` or `kFragment`) for one pattern.
    static std::string Source(const char* stage, int pattern);
    static constexpr unsigned kFrameBinding = 0;  ///< uniform buffer binding of the `Frame` block
};

/// The `Frame` uniform block, std140: written once per frame.
struct SceneFrameBlock {
    float viewProjection[16];
    float eye[4];        ///< xyz metres; w game seconds (waves and ripples)
    float light[4];      ///< xyz unit direction towards the light
    float ambient[4];    ///< rgb
    float sky[4];        ///< rgb light from above, added by how much a surface faces up
    float fogColor[4];   ///< rgb; w mode: 0 none, 1 linear, 2 exponential, 3 exponential squared
    float fogParams[4];  ///< start, end, density
    float viewport[4];   ///< width, height (pixels), outline width (pixels)
};

}  // namespace th
