#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace th {

/// Triangles of one shape on the CPU: each vertex a position and a unit normal (metres, node space).
/// Built once per shape and uploaded by the renderer; pure data, so tests can check it without GL.
struct MeshData {
    struct Vertex {
        glm::vec3 position;
        glm::vec3 normal;
        /// The figure part the vertex moves with (see `FigureMesh`); -1 for a rigid shape.
        float part = -1.0f;
        /// rgb multiplies the instance colour when a = 0; a = 1 replaces it by rgb (a fixed skin tone).
        glm::vec4 tint{1.0f, 1.0f, 1.0f, 0.0f};
    };
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  ///< three per triangle, each < vertices.size()

    /// The built-in shapes of `MeshRenderer::mesh`, each 1 m across and centred on the origin:
    /// cube 1 x 1 x 1; cylinder 1 wide and 1 tall along Y; sphere 1 wide; capsule 1 wide and 2 tall
    /// along Y; plane 1 x 1 in XZ facing +Y. Any other name gives an empty mesh.
    static MeshData Builtin(std::string_view name);
    static MeshData Cube();
    static MeshData Cylinder(int segments = 24);
    static MeshData Sphere(int rings = 12, int segments = 20);
    static MeshData Capsule(int rings = 12, int segments = 20);
    static MeshData Plane();
    /// A cut gem 1 wide and 1 tall, centred on the origin: a crown of eight facets over a pointed
    /// pavilion, flat-shaded so each facet catches the light on its own. 48 triangles.
    static MeshData Gem();
    /// A ball 1 wide made of 20 triangles (an icosahedron, smooth-shaded): particles, many at once.
    static MeshData Ball();
    /// The plane split into `cells` x `cells` squares, so a vertex shader can bend it (waves).
    static MeshData Grid(int cells);
    /// The number of triangles.
    size_t TriangleCount() const { return indices.size() / 3; }

    /// The smallest box holding every vertex; zero when empty.
    glm::vec3 BoundsMin() const;
    glm::vec3 BoundsMax() const;
};

}  // namespace th
