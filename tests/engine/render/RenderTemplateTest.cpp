/*
 * Loads node templates from JSON text and checks the components that come out of them. The fixture
 * registers the render components, then hands the text to a TemplateLibrary, which gives back a
 * TemplateRef or fills a list of errors. Good text is instantiated into a Scene several times to
 * show that the copies share no material with each other or with the template. Bad text must give
 * a false ref and one error that holds the JSON path of the faulty field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/render/Camera.h"
#include "engine/render/Highlight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace th {
namespace {

class RenderTemplateTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so the library already refers to the registry
    // when the types go in; they must be there before the first Load.
    RenderTemplateTest() { RegisterRenderComponents(registry); }
    TemplateRef Load(const std::string& text, std::vector<std::string>& errors) {
        return library.LoadText("soldier.json", text, false, errors);
    }
    // Must stay above the library, which is built from it, because members are initialised in the
    // order of their declaration.
    ComponentRegistry registry;
    TemplateLibrary library{".", registry};
    Scene scene;
};

constexpr const char* kSoldier = R"({
  "name": "Soldier",
  "components": [
    {"type": "SkinnedMeshRenderer", "mesh": "meshes/soldier.obj", "rig": "soldier",
     "material": {"color": "#3080FF", "texture": "skin"}},
    {"type": "Highlight", "outlineColor": [1, 0, 0], "outlineWidth": 6},
    {"type": "ParticleEffect", "duration": 0.8, "stopAction": "Disable", "playOnEnable": false}
  ],
  "children": [{"name": "Hat", "components": [{"type": "MeshRenderer", "mesh": "cylinder",
                                               "material": {"color": [0.2, 0.2, 0.2]}}]}]
})";

TEST_F(RenderTemplateTest, CopiesOwnTheirMaterials) {
    std::vector<std::string> errors;
    TemplateRef t = Load(kSoldier, errors);
    ASSERT_TRUE(t) << (errors.empty() ? "" : errors.front());
    Node* a = t.Instantiate(scene);
    Node* b = t.Instantiate(scene);
    auto* skinA = a->GetComponent<SkinnedMeshRenderer>();
    auto* skinB = b->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skinA && skinB);
    EXPECT_EQ(skinA->rig, "soldier");
    EXPECT_EQ(skinA->material.texture, "skin");
    // The hex colour #3080FF gives 48/255, 128/255 and 255/255, about 0.188, 0.502 and 1. It names
    // no alpha, so alpha is 1.
    const Color templateColor{0x30 / 255.0f, 0x80 / 255.0f, 1.0f, 1.0f};
    EXPECT_EQ(skinA->material.color, templateColor);

    skinA->material.color = Color::Red();
    // The hat's colour is written with three numbers, so each copy starts with alpha 1 and only
    // this one becomes half transparent.
    a->Find("Hat")->GetComponent<MeshRenderer>()->material.color.a = 0.5f;
    EXPECT_EQ(skinB->material.color, templateColor);
    EXPECT_EQ(b->Find("Hat")->GetComponent<MeshRenderer>()->material.color.a, 1.0f);
    // The template itself is untouched: a third copy starts from its values.
    EXPECT_EQ(t.Instantiate(scene)->GetComponent<SkinnedMeshRenderer>()->material.color, templateColor);

    auto* fx = a->GetComponent<ParticleEffect>();
    EXPECT_EQ(fx->stopAction, ParticleStopAction::Disable);
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_EQ(a->GetComponent<Highlight>()->outlineColor, Color::Red());
    // An outline colour and width in the template do not switch the highlight on.
    EXPECT_FALSE(a->GetComponent<Highlight>()->IsOn());
}

struct BadField {
    const char* component;
    const char* path;
};

TEST_F(RenderTemplateTest, RefusesValuesOutOfRange) {
    // Each text holds a single fault, so a second error would mean that one mistake is reported
    // twice or that a sound field is refused.
    for (const BadField& bad : {
             BadField{R"({"type": "ParticleEffect", "duration": 0})", "/components/0/duration"},
             BadField{R"({"type": "ParticleEffect", "stopAction": "Explode"})", "/components/0/stopAction"},
             BadField{R"({"type": "Camera", "fieldOfView": 0})", "/components/0/fieldOfView"},
             BadField{R"({"type": "Camera", "orthographicSize": -1})", "/components/0/orthographicSize"},
             BadField{R"({"type": "Highlight", "outlineWidth": 0})", "/components/0/outlineWidth"},
             BadField{R"({"type": "MeshRenderer", "material": {"colour": [1, 0, 0]}})",
                      "/components/0/material/colour"},
         }) {
        std::vector<std::string> errors;
        EXPECT_FALSE(Load(std::string(R"({"name": "X", "components": [)") + bad.component + "]}", errors));
        // Stops the test here if the list is empty, since the next check reads errors[0].
        ASSERT_EQ(errors.size(), 1u) << bad.component;
        EXPECT_NE(errors[0].find(bad.path), std::string::npos) << errors[0];
    }
}

TEST(BuiltinMeshes, AreKnownByName) {
    for (const char* name : {"cube", "cylinder", "capsule", "sphere", "plane"}) {
        EXPECT_TRUE(MeshRenderer::IsBuiltinMesh(name)) << name;
    }
    // A path to a mesh file does not count as built in, even when the file is called cube.
    EXPECT_FALSE(MeshRenderer::IsBuiltinMesh("meshes/cube.obj"));
}

}  // namespace
}  // namespace th
