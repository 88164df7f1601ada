/*
 * Describes the physics components' fields to the schema system and registers the components by
 * name, so that templates can create and fill them. Each collider description first runs the
 * shared helper for the fields kept in the Collider base, then adds its own dimensions. Rigidbody
 * has no such base fields and lists its own directly. The units, limits and doc strings attached
 * here travel with the field in the schema.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/PhysicsEnumTraits.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace th {

// Works for any collider type T: the fields live in Collider, but a Schema<T> describes members of
// T. The casts turn each base member pointer into a T member pointer.
template <class T>
void Collider::DescribeCommon(Schema<T>& s) {
    s.Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger_))
        .Doc("a trigger reports overlaps instead of colliding");
    s.Field("center", static_cast<glm::vec3 T::*>(&Collider::center_))
        .Unit("m")
        .Doc("shape centre in the node's local frame");
}

void BoxCollider::Describe(Schema<BoxCollider>& s) {
    DescribeCommon(s);
    s.Field("size", &BoxCollider::size_).Positive().Unit("m");
}

void SphereCollider::Describe(Schema<SphereCollider>& s) {
    DescribeCommon(s);
    s.Field("radius", &SphereCollider::radius_).Positive().Unit("m");
}

void CapsuleCollider::Describe(Schema<CapsuleCollider>& s) {
    DescribeCommon(s);
    s.Field("radius", &CapsuleCollider::radius_).Positive().Unit("m");
    s.Field("height", &CapsuleCollider::height_).Positive().Unit("m").Doc("tip to tip, caps included");
    s.Field("direction", &CapsuleCollider::direction_).Doc("local axis: X, Y or Z");
}

void CylinderCollider::Describe(Schema<CylinderCollider>& s) {
    DescribeCommon(s);
    s.Field("radius", &CylinderCollider::radius_).Positive().Unit("m");
    s.Field("height", &CylinderCollider::height_).Positive().Unit("m").Doc("along the local Y axis");
}

void Rigidbody::Describe(Schema<Rigidbody>& s) {
    s.Field("mass", &Rigidbody::mass_).Positive().Unit("kg");
    s.Field("drag", &Rigidbody::drag_).Min(0.0).Unit("1/s").Doc("velocity decays as e^(-drag t)");
    s.Field("angularDrag", &Rigidbody::angularDrag_).Min(0.0).Unit("1/s");
    s.Field("useGravity", &Rigidbody::useGravity_);
    s.Field("isKinematic", &Rigidbody::isKinematic_).Doc("moved by code only; contacts do not move it");
    // The names come from EnumTraits<RigidbodyConstraints>, so a new constraint needs an entry
    // there before a template can use it.
    s.Field("constraints", &Rigidbody::designerConstraints_)
        .Doc("frozen axes, combined: e.g. [\"FreezeRotation\", \"FreezePositionY\"]");
}

// The registered string is independent of the C++ class name; changing it breaks templates that
// use the old one.
void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<Rigidbody>("Rigidbody");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<CylinderCollider>("CylinderCollider");
}

}  // namespace th
