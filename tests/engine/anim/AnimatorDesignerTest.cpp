/*
 * Checks the route a designer's data takes to an Animator: a template or the controller field
 * names a path, the path is looked up under the assets root, and AnimatorControllerCache supplies
 * the controller. The fixture writes one controller file into a temporary folder and points the
 * Animator's static assets root at it. Both the root and the cache outlive a test, so TearDown
 * resets them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorControllerCache.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/platform/Log.h"
#include "support/TempDir.h"

namespace th {
namespace {

// The transition to Run has no duration and no exit time, so one update after Moving becomes true
// is enough to change state.
constexpr const char* kController = R"({"parameters": [{"name": "Moving", "type": "bool"}],
  "layers": [{"name": "Base", "defaultState": "Idle", "states": [
    {"name": "Idle", "clip": "idle", "loop": true,
     "transitions": [{"to": "Run", "conditions": [{"param": "Moving"}]}]},
    {"name": "Run", "clip": "run", "loop": true}]}]})";

/// An assets folder holding anim/soldier.json, set as the animators' assets root for one test.
class AnimatorDesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.Path() / "anim");
        test::WriteFile(dir / "anim/soldier.json", kController);
        Animator::SetAssetsRoot(dir.Path().string());
        // The template library resolves "type": "Animator" through this registry, so it must be
        // filled before a template is loaded.
        RegisterAnimComponents(registry);
    }
    void TearDown() override {
        // Undoes the static root, which would otherwise still name this test's folder when the
        // next test starts.
        Animator::SetAssetsRoot("");
        AnimatorControllerCache::Clear();
    }
    test::TempDir dir;
    ComponentRegistry registry;
};

TEST_F(AnimatorDesignerTest, TemplateFieldsReachTheAnimator) {
    TemplateLibrary library(dir.Path().string(), registry);
    std::vector<std::string> errors;
    TemplateRef soldier = library.LoadText("templates/soldier.json", R"({"name": "Soldier", "components": [
        {"type": "Animator", "controller": "anim/soldier.json", "speed": 2, "applyRootMotion": true}]})",
                                           false, errors);
    ASSERT_TRUE(soldier) << (errors.empty() ? "" : errors[0]);
    Scene scene;
    auto* a = soldier.Instantiate(scene)->GetComponent<Animator>();
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->speed, 2.0);
    EXPECT_TRUE(a->applyRootMotion);
    // Shows that "controller" in the template was not just copied but led to a loaded controller;
    // the fixture's root makes the relative path work.
    ASSERT_TRUE(a->GetController());
    a->SetBool("Moving", true);
    scene.RunFrames(1);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Run"));
}

// The range check happens while the template loads, so a bad speed yields no template at all and
// never gets as far as a scene.
TEST_F(AnimatorDesignerTest, TemplateRefusesANegativeSpeed) {
    TemplateLibrary library(dir.Path().string(), registry);
    std::vector<std::string> errors;
    TemplateRef soldier = library.LoadText(
        "templates/soldier.json", R"({"name": "Soldier", "components": [{"type": "Animator", "speed": -1}]})",
        false, errors);
    EXPECT_FALSE(soldier);
    EXPECT_EQ(errors, std::vector<std::string>{
                          "templates/soldier.json: /components/0/speed: must be at least 0, got -1"});
}

TEST_F(AnimatorDesignerTest, ACrowdSharesOneControllerAndABadPathIsReportedOnce) {
    Scene scene;
    Node* parent = scene.CreateNode("Crowd");
    // Keeps the new components from waking on creation, which leaves time to fill in their
    // controller paths.
    parent->SetActive(false);
    std::vector<Animator*> animators;
    for (const char* path : {"anim/soldier.json", "anim/soldier.json", "anim/nope.json", "anim/nope.json"}) {
        Animator* a = scene.CreateNode("Soldier", parent)->AddComponent<Animator>();
        a->controller = path;
        animators.push_back(a);
    }
    MemoryLogSink log;
    parent->SetActive(true);  // Awake reads the controller field
    ASSERT_TRUE(animators[0]->GetController());
    // Same pointer: two animators with the same path share one controller.
    EXPECT_EQ(animators[0]->GetController(), animators[1]->GetController());
    EXPECT_FALSE(animators[2]->GetController());
    const std::string missing = (dir.Path() / "anim/nope.json").string();
    // Two animators ask for nope.json. The problem with the file is logged once, while each of the
    // two animators logs its own line, hence 1 here and 2 below.
    EXPECT_EQ(log.Count(missing + ": /: no such file in the assets folder"), 1);
    EXPECT_EQ(log.Count("Animator on 'Soldier': cannot use controller 'anim/nope.json'"), 2);
}

}  // namespace
}  // namespace th
