#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace th {

/// The shapes a collider can have.
enum class ShapeKind : uint8_t { Box, Sphere, Capsule, Cylinder };

/// A collider's solid shape in its own frame, centred on the origin, with the node's scale already applied.
/// Every length is in metres and > 0.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Sphere;
    glm::vec3 halfExtents{0.5f};  ///< Box: half the size along each local axis.
    float radius = 0.5f;          ///< Sphere, capsule and cylinder.
    /// Capsule: half the length of the segment between the two cap centres (0 makes it a sphere).
    /// Cylinder: half its height.
    float halfHeight = 0.0f;
    int axis = 1;  ///< Capsule and cylinder: the local axis they run along (0 = X, 1 = Y, 2 = Z).
};

/// A shape placed in the world: `position` is its centre, `rotation` turns its frame into the world's.
struct PlacedShape {
    ShapeDesc desc;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// `local` with a node's scale applied (absolute values are used). Boxes scale per axis; a sphere's radius
/// takes the largest factor; a capsule's or cylinder's radius the larger factor across its axis, its length
/// the factor along it. Lengths never fall below 0.1 mm, so a node scaled to zero keeps a tiny shape.
ShapeDesc ScaleShape(const ShapeDesc& local, const glm::vec3& scale);

/// True when the solid sphere and the solid shape share at least one point (surfaces that just meet
/// count). Exact for every kind: it measures the distance from the sphere's centre to the shape.
bool SphereTouches(const PlacedShape& shape, const glm::vec3& centre, float radius);

/// True when `point` lies inside the solid shape (on the surface counts as outside).
bool ContainsPoint(const PlacedShape& shape, const glm::vec3& point);

/// Where a ray first enters the shape, at `distance` in [0, maxDistance] along `unitDirection`, with the
/// outward surface `normal` (unit, world) there. A ray that starts inside the shape does not hit it.
bool RayHits(const PlacedShape& shape, const glm::vec3& origin, const glm::vec3& unitDirection,
             float maxDistance, float& distance, glm::vec3& normal);

}  // namespace th
