#pragma once

#include "engine/physics/Collider.h"

namespace th {

/// A box centred on `Center()`, aligned with the node's axes.
class BoxCollider final : public Collider {
public:
    /// Metres along the node's local X, Y, Z; default 1 x 1 x 1.
    const glm::vec3& Size() const { return size_; }
    /// Each component must be finite and > 0; anything else is a logged error and the old size stays.
    void SetSize(const glm::vec3& size);

    static void Describe(Schema<BoxCollider>& s);

protected:
    ShapeDesc LocalShape() const override;

private:
    glm::vec3 size_{1.0f};  ///< metres, each > 0
};

}  // namespace th
