#pragma once

#include "engine/physics/ShapeMath.h"

namespace th {

/// True when two solid placed shapes share at least one point. Spheres against anything and capsules
/// against capsules are measured exactly; other pairs run GJK distance between the shapes' cores (a
/// capsule's segment, a box, a cylinder) against the capsule's radius, which decides to within 1e-5 of
/// the distance (relative, at least 10 um) for shapes that barely touch. Allocates nothing.
bool ShapesOverlap(const PlacedShape& a, const PlacedShape& b);

}  // namespace th
