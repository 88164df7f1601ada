/*
 * Takes a one-time snapshot of a platform's disc, then answers how high its surface stands now.
 * The centre and radius stay as measured, while the height is kept relative to the node, so it
 * follows vertical movement.
 */
#include "game/troops/Footing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

namespace game {

Footing Footing::Of(const th::Node& platform) {
    Footing f;
    for (const auto& component : platform.Components()) {
        const auto* collider = dynamic_cast<const th::Collider*>(component.get());
        if (!collider || collider->IsTrigger() || !collider->Enabled()) {
            continue;
        }
        const th::ShapeDesc shape = collider->ScaledShape();
        float radius = shape.radius;
        if (shape.kind == th::ShapeKind::Box) {
            radius = std::min(shape.halfExtents.x, shape.halfExtents.z);
        }
        const th::Transform& t = platform.GetTransform();
        const glm::vec3 centre = t.TransformPoint(collider->Center());
        // This default serves spheres; a capsule adds its radius because its half height leaves
        // out the round cap.
        float top = shape.radius;
        if (shape.kind == th::ShapeKind::Box) {
            top = shape.halfExtents.y;
        } else if (shape.kind == th::ShapeKind::Cylinder) {
            top = shape.halfHeight;
        } else if (shape.kind == th::ShapeKind::Capsule) {
            top = shape.halfHeight + shape.radius;
        }
        f._platform = const_cast<th::Node*>(&platform);
        // With centre.y 2, top 0.5 and the node at y 1.5 this stores 1; once the node sinks to
        // 1.2, SurfaceHeight gives 2.2.
        f._topAbove = centre.y + top - t.Position().y;
        f._centre = glm::vec2(centre.x, centre.z);
        f._radius = radius;
        // A zero, infinite or NaN radius gives an invalid footing, and later colliders are not
        // tried.
        f._valid = radius > 0.0f && std::isfinite(radius);
        return f;
    }
    return f;
}

float Footing::SurfaceHeight() const {
    const th::Node* platform = _platform.Get();
    if (!_valid || !platform) {
        return 0.0f;
    }
    return platform->GetTransform().Position().y + _topAbove;
}

}  // namespace game
