/*
 * Loads a node template from JSON text and checks what the physics components make of their
 * fields. One test instantiates a good template, reads the values back and then probes the physics
 * world, so a field that is stored but never reaches the shape fails too. The parameterized suite
 * feeds in one bad field at a time and expects the load to fail, with a first error that names the
 * field's JSON path. Both go through Load, which relies on SetUp having registered the component
 * types.
 */
#include "PhysicsFixture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/physics/PhysicsComponents.h"

namespace th::test {
namespace {

class PhysicsSchemaTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        RegisterPhysicsComponents(registry);
    }
    // Takes the component objects as comma-separated JSON without the enclosing brackets and wraps
    // them in a complete template, so the first one sits at /components/0.
    TemplateRef Load(const std::string& components, std::vector<std::string>& errors) {
        return library.LoadText("soldier.json", R"({"name": "Soldier", "components": [)" + components + "]}",
                                false, errors);
    }
    // Must stay above library: members are constructed in declaration order, and library is built
    // from the registry.
    ComponentRegistry registry;
    TemplateLibrary library{".", registry};
};

TEST_F(PhysicsSchemaTest, DesignerFieldsReachTheComponentsAndPhysics) {
    std::vector<std::string> errors;
    TemplateRef t = Load(R"({"type": "CapsuleCollider", "radius": 0.25, "height": 1.5, "direction": "Z",
                             "center": [0, 0.75, 0]},
                            {"type": "SphereCollider", "radius": 2, "isTrigger": true},
                            {"type": "Rigidbody", "mass": 70, "drag": 0.5, "isKinematic": true,
                             "constraints": ["FreezeRotation", "FreezePositionY"]})",
                         errors);
    ASSERT_TRUE(t) << (errors.empty() ? "" : errors.front());
    Node* n = t.Instantiate(scene, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    auto* capsule = n->GetComponent<CapsuleCollider>();
    EXPECT_EQ(capsule->Radius(), 0.25f);
    EXPECT_EQ(capsule->Height(), 1.5f);
    EXPECT_EQ(capsule->Direction(), CapsuleDirection::Z);
    EXPECT_EQ(capsule->Center(), glm::vec3(0, 0.75f, 0));
    EXPECT_TRUE(n->GetComponent<SphereCollider>()->IsTrigger());
    auto* rb = n->GetComponent<Rigidbody>();
    EXPECT_EQ(rb->Mass(), 70.0f);
    EXPECT_EQ(rb->Drag(), 0.5f);
    EXPECT_TRUE(rb->IsKinematic());
    EXPECT_EQ(rb->Constraints(),
              RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);

    // The capsule lies along Z around (5, 0.75, 0), tips 0.75 m out; the trigger is ignored here.
    std::vector<Collider*> found;
    // The probe is 0.7 m out along Z, inside the 0.75 m tip; a capsule standing along Y would
    // reach just 0.25 m that way and be missed. The 2 m trigger sphere covers this point, so a
    // count of 1 also shows that triggers are left out.
    World().OverlapSphere(glm::vec3(5, 0.75f, 0.7f), 0.01f, 0xffffffffu, found, TriggerQuery::Ignore);
    EXPECT_EQ(found.size(), 1u);
    // 0.3 m above the axis is beyond the 0.25 m radius plus the 0.01 m probe. The same vector is
    // reused, so the query has to drop the earlier hit.
    World().OverlapSphere(glm::vec3(5, 1.05f, 0), 0.01f, 0xffffffffu, found, TriggerQuery::Ignore);
    EXPECT_TRUE(found.empty());
}

struct BadField {
    const char* name;
    const char* component;
    const char* path;  // the JSON path the error must name
};

class PhysicsSchemaErrorTest : public PhysicsSchemaTest, public ::testing::WithParamInterface<BadField> {};

TEST_P(PhysicsSchemaErrorTest, RefusesTheLoadNamingTheField) {
    std::vector<std::string> errors;
    EXPECT_FALSE(Load(GetParam().component, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(GetParam().path), std::string::npos) << errors[0];
}

// Each case holds one component, hence index 0; a trailing number is the element inside the field,
// as in size/1 for the zero Y of [1, 0, 1].
INSTANTIATE_TEST_SUITE_P(
    Fields, PhysicsSchemaErrorTest,
    ::testing::Values(
        BadField{"ZeroBoxSize", R"({"type": "BoxCollider", "size": [1, 0, 1]})", "/components/0/size/1"},
        BadField{"NegativeRadius", R"({"type": "SphereCollider", "radius": -1})", "/components/0/radius"},
        BadField{"ZeroCapsuleHeight", R"({"type": "CapsuleCollider", "height": 0})", "/components/0/height"},
        BadField{"ZeroCylinderRadius", R"({"type": "CylinderCollider", "radius": 0})",
                 "/components/0/radius"},
        BadField{"ZeroMass", R"({"type": "Rigidbody", "mass": 0})", "/components/0/mass"},
        BadField{"UnknownAxis", R"({"type": "CapsuleCollider", "direction": "W"})",
                 "/components/0/direction"},
        BadField{"UnknownConstraint", R"({"type": "Rigidbody", "constraints": ["FreezeTime"]})",
                 "/components/0/constraints/0"}),
    [](const ::testing::TestParamInfo<BadField>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace th::test
