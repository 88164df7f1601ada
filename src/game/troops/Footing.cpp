#include "game/troops/Footing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/troops/People.h"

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
        f._centre = glm::vec2(centre.x, centre.z);
        f._radius = radius;
        f._valid = radius > 0.0f && std::isfinite(radius);
        return f;
    }
    return f;
}

void Footing::Hold(const std::vector<th::Ref<People>>& soldiers) const {
    if (!_valid) {
        return;
    }
    for (const th::Ref<People>& ref : soldiers) {
        People* soldier = ref.Get();
        if (!soldier || !soldier->IsLive() || soldier->IsCarried()) {
            continue;
        }
        th::Rigidbody* body = soldier->Body();
        if (!body || body->IsSleeping()) {
            continue;
        }
        const float rim = std::max(0.0f, _radius - soldier->FootRadius());
        th::Transform& t = soldier->GetTransform();
        const glm::vec3 p = t.Position();
        const glm::vec2 d = glm::vec2(p.x, p.z) - _centre;
        const float distance = glm::length(d);
        if (distance <= rim || distance <= 0.0f) {
            continue;
        }
        const glm::vec2 out = d / distance;
        const glm::vec2 at = _centre + out * rim;
        t.SetPosition(glm::vec3(at.x, p.y, at.y));
        const glm::vec3 v = body->Velocity();
        const float outward = v.x * out.x + v.z * out.y;
        if (outward > 0.0f) {
            body->SetVelocity(glm::vec3(v.x - outward * out.x, v.y, v.z - outward * out.y));
        }
    }
}

}  // namespace game
