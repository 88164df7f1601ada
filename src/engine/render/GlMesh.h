#pragma once

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/MeshData.h"

namespace th {

/// What one drawn copy of a mesh carries, read per instance by the scene shader (attributes 4..12).
struct GlInstance {
    glm::mat4 model{1.0f};     ///< node space to world space
    glm::vec4 color{1.0f};     ///< linear rgb, alpha
    glm::vec4 emission{0.0f};  ///< rgb added after lighting; w unused
    /// Figures: cosine and sine of each joint's turn about X (see `FigureMesh`), worked out once per
    /// figure on the CPU rather than per vertex: left leg, right leg; left arm, right arm; torso, then
    /// the body's lift (metres).
    glm::vec4 pose0{1.0f, 0.0f, 1.0f, 0.0f};
    glm::vec4 pose1{1.0f, 0.0f, 1.0f, 0.0f};
    glm::vec4 pose2{1.0f, 0.0f, 0.0f, 0.0f};
};

/// A `MeshData` uploaded to the GPU: a vertex array with position at attribute 0, normal at 1, figure
/// part at 2 and tint at 3, and the per-instance attributes of `GlInstance` at 4..12 read from whatever
/// buffer `DrawInstanced` names. Needs a current GL context from construction to destruction.
class GlMesh {
public:
    explicit GlMesh(const MeshData& data);
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    /// Draws `count` copies whose `GlInstance`s start `first` instances into `instances` (a GL array
    /// buffer). One draw call.
    void DrawInstanced(GLuint instances, size_t first, size_t count) const;
    size_t TriangleCount() const { return static_cast<size_t>(indexCount_) / 3; }

private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint ibo_ = 0;
    GLsizei indexCount_ = 0;
};

}  // namespace th
