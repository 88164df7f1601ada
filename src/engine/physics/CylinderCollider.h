#pragma once

#include "engine/physics/Collider.h"

namespace th {

/// A solid cylinder centred on `Center()`, its axis along the node's local Y. The radius scales with the
/// larger of the X and Z scale factors, the height with Y. Each setter refuses a non-finite or non-positive
/// length with a logged error and keeps the old value.
class CylinderCollider final : public Collider {
public:
    /// Metres, default 0.5.
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    /// Metres, default 1.
    float Height() const { return height_; }
    void SetHeight(float height);

    static void Describe(Schema<CylinderCollider>& s);

protected:
    ShapeDesc LocalShape() const override;

private:
    float radius_ = 0.5f;  ///< metres, > 0
    float height_ = 1.0f;  ///< metres, > 0
};

}  // namespace th
