/*
 * Stores a cylinder's radius and height and describes them to physics; only a valid value that
 * differs from the old one marks the shape as changed.
 */
#include "engine/physics/CylinderCollider.h"

#include <cmath>

namespace th {

void CylinderCollider::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius <= 0.0f) {
        ReportBadValue("CylinderCollider", "radius must be finite and > 0");
        return;
    }
    if (radius != radius_) {
        radius_ = radius;
        NotifyChanged();
    }
}

void CylinderCollider::SetHeight(float height) {
    if (!std::isfinite(height) || height <= 0.0f) {
        ReportBadValue("CylinderCollider", "height must be finite and > 0");
        return;
    }
    if (height != height_) {
        height_ = height;
        NotifyChanged();
    }
}

ShapeDesc CylinderCollider::LocalShape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Cylinder;
    d.radius = radius_;
    // There are no caps to take off as with a capsule: height 1 gives 0.5 whatever the radius.
    d.halfHeight = 0.5f * height_;
    // Axis 1 is Y, the direction in which MakeShape's btCylinderShape runs.
    d.axis = 1;
    return d;
}

}  // namespace th
