/*
 * Stores a capsule's radius, height and axis and describes them to physics; only a valid value
 * that differs from the old one marks the shape as changed.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace th {

void CapsuleCollider::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius <= 0.0f) {
        ReportBadValue("CapsuleCollider", "radius must be finite and > 0");
        return;
    }
    if (radius != radius_) {
        radius_ = radius;
        NotifyChanged();
    }
}

void CapsuleCollider::SetHeight(float height) {
    if (!std::isfinite(height) || height <= 0.0f) {
        ReportBadValue("CapsuleCollider", "height must be finite and > 0");
        return;
    }
    if (height != height_) {
        height_ = height;
        NotifyChanged();
    }
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    const int axis = static_cast<int>(direction);
    // An enum with an int base can hold any int, so a cast value such as 3 is caught here.
    if (axis < 0 || axis > 2) {
        ReportBadValue("CapsuleCollider", "direction must be X, Y or Z");
        return;
    }
    if (direction != direction_) {
        direction_ = direction;
        NotifyChanged();
    }
}

ShapeDesc CapsuleCollider::LocalShape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    d.radius = radius_;
    // Height counts both caps, halfHeight only the straight part: height 2 with radius 0.5 gives
    // 0.5, while height 0.8 would give -0.1 and is clamped to 0, a sphere.
    d.halfHeight = std::max(0.5f * height_ - radius_, 0.0f);
    d.axis = static_cast<int>(direction_);
    return d;
}

}  // namespace th
