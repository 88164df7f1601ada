#pragma once

namespace th {

class ComponentRegistry;

/// Makes Rigidbody, BoxCollider, SphereCollider, CapsuleCollider and CylinderCollider known to template
/// loading under those class names.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace th
