#pragma once

#include "engine/physics/Collider.h"

namespace th {

/// A sphere centred on `Center()`. Its radius scales with the largest of the node's three scale factors.
class SphereCollider final : public Collider {
public:
    /// Metres, default 0.5.
    float Radius() const { return radius_; }
    /// Must be finite and > 0; anything else is a logged error and the old radius stays.
    void SetRadius(float radius);

    static void Describe(Schema<SphereCollider>& s);

protected:
    ShapeDesc LocalShape() const override;

private:
    float radius_ = 0.5f;  ///< metres, > 0
};

}  // namespace th
