/*
 * Keeps a sphere collider's radius finite and positive, calls NotifyChanged only when the value
 * really differs, and builds the unscaled sphere shape from it.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

namespace th {

void SphereCollider::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius <= 0.0f) {
        ReportBadValue("SphereCollider", "radius must be finite and > 0");
        return;
    }
    if (radius != radius_) {
        radius_ = radius;
        NotifyChanged();
    }
}

ShapeDesc SphereCollider::LocalShape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Sphere;
    d.radius = radius_;
    return d;
}

}  // namespace th
