/*
 * Stores a box's size and describes it to physics as half extents; only a valid size that differs
 * from the old one marks the shape as changed.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/MathUtil.h"

namespace th {

void BoxCollider::SetSize(const glm::vec3& size) {
    if (!IsFinite(size) || size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f) {
        ReportBadValue("BoxCollider", "size must be finite and > 0 on every axis");
        return;
    }
    if (size != size_) {
        size_ = size;
        NotifyChanged();
    }
}

ShapeDesc BoxCollider::LocalShape() const {
    ShapeDesc d;
    d.kind = ShapeKind::Box;
    // Half extents run from centre to face: a size of 1 x 2 x 3 gives 0.5 x 1 x 1.5.
    d.halfExtents = size_ * 0.5f;
    return d;
}

}  // namespace th
