/*
 * Uploads a mesh once into static buffers and draws many copies of it with one instanced call. The
 * vertex array remembers the per-vertex layout and the index buffer from construction on. The
 * instance attributes are only switched on there; their addresses are set again for every draw,
 * because each draw may name another buffer and another first instance.
 */
#include "engine/render/GlMesh.h"

#include <cstddef>

namespace th {

GlMesh::GlMesh(const MeshData& data) : indexCount_(static_cast<GLsizei>(data.indices.size())) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshData::Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the bound vertex array, so this must come after
    // glBindVertexArray, and the buffer must not be unbound while that array is still bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshData::Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshData::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshData::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshData::Vertex, part)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshData::Vertex, tint)));
    // Divisor 1 makes these attributes step once per copy instead of once per vertex. They have no
    // pointers until DrawInstanced sets them.
    for (GLuint a = 4; a < 13; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
}

GlMesh::~GlMesh() {
    glDeleteBuffers(1, &ibo_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void GlMesh::DrawInstanced(GLuint instances, size_t first, size_t count) const {
    if (count == 0) {
        return;
    }
    glBindVertexArray(vao_);
    // Each glVertexAttribPointer call records the array buffer bound at that moment, so this has
    // to precede the pointer calls below.
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    // GLES 3.0 has no base instance: the attributes are pointed at the first instance instead.
    const auto stride = static_cast<GLsizei>(sizeof(GlInstance));
    // A GlInstance is nine vec4s, 144 bytes: with first = 10 the base is 1440, matrix column 2 is
    // read from 1472 and the colour from 1504. A mat4 attribute takes four locations, one per
    // column, hence the loop over 4..7.
    const size_t base = first * sizeof(GlInstance);
    for (GLuint column = 0; column < 4; ++column) {
        glVertexAttribPointer(
            4 + column, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<const void*>(base + offsetof(GlInstance, model) + column * sizeof(glm::vec4)));
    }
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(GlInstance, color)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(GlInstance, emission)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(GlInstance, pose0)));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(GlInstance, pose1)));
    glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(GlInstance, pose2)));
    glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    glBindVertexArray(0);
}

}  // namespace th
