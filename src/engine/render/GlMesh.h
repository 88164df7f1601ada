#pragma once

#include <epoxy/gl.h>

#include "engine/render/MeshData.h"

namespace th {

/// A `MeshData` uploaded to the GPU: vertex array with position at attribute 0 and normal at 1.
/// Needs a current GL context from construction to destruction.
class GlMesh {
public:
    explicit GlMesh(const MeshData& data);
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    void Draw() const;

private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint ibo_ = 0;
    GLsizei indexCount_ = 0;
};

}  // namespace th
