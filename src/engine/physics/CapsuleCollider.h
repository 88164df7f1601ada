#pragma once

#include "engine/physics/Collider.h"

namespace th {

/// The local axis a capsule runs along.
enum class CapsuleDirection : int { X = 0, Y = 1, Z = 2 };

/// A capsule centred on `Center()`: a cylinder with a half sphere at each end. `Height()` is the whole
/// length, caps included; a height at or below twice the radius makes it a sphere. The radius scales
/// with the larger of the two scale factors across the axis, the height with the one along it.
/// Each setter refuses a non-finite or non-positive length with a logged error and keeps the old value.
/// In a pressed crowd, capsules are several times cheaper for the solver than boxes.
class CapsuleCollider final : public Collider {
public:
    /// Metres, default 0.5.
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    /// Metres, tip to tip, default 2.
    float Height() const { return height_; }
    void SetHeight(float height);
    /// Default Y.
    CapsuleDirection Direction() const { return direction_; }
    void SetDirection(CapsuleDirection direction);

    static void Describe(Schema<CapsuleCollider>& s);

protected:
    ShapeDesc LocalShape() const override;

private:
    float radius_ = 0.5f;  ///< metres, > 0
    float height_ = 2.0f;  ///< metres, > 0, caps included
    CapsuleDirection direction_ = CapsuleDirection::Y;
};

}  // namespace th
