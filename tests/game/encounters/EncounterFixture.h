/*
 * Builds the small world that encounter tests run in: in-memory prefs, a recording vibration
 * bridge, named layers, a component registry, a template library and an active scene. The builders
 * stack on one another: a troop is a carrier node filled with soldiers, and a soldier is a node
 * with body, collider, animator and People component. Builders that need a finished node keep it
 * switched off while they add parts, then switch it on. Everything built belongs to the scene, so
 * returned pointers are valid only while their nodes live.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/EngineComponents.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Log.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/RecordingVibrationBridge.h"
#include "engine/platform/Services.h"
#include "game/GameComponents.h"
#include "game/core/GameState.h"
#include "game/services/PoolMananger.h"
#include "game/services/VibratorManager.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"

namespace game::testing {

/// Animation parameters the game sets, with states that show which trigger fired last.
inline constexpr const char* kCharacterController = R"({
  "parameters": [
    {"name": "JumpWait", "type": "bool"}, {"name": "Idle", "type": "trigger"},
    {"name": "IsMove", "type": "bool"}, {"name": "IsAttackHand", "type": "bool"},
    {"name": "IsAttackLeg", "type": "bool"}, {"name": "Win", "type": "trigger"},
    {"name": "Die", "type": "trigger"}
  ],
  "layers": [{
    "name": "Base", "defaultState": "Idle",
    "anyStateTransitions": [
      {"to": "Die", "conditions": [{"param": "Die"}], "canTransitionToSelf": false},
      {"to": "Win", "conditions": [{"param": "Win"}], "canTransitionToSelf": false}
    ],
    "states": [
      {"name": "Idle", "clip": "idle", "loop": true},
      {"name": "Jump", "clip": "hop"},
      {"name": "Win", "clip": "cheer", "loop": true},
      {"name": "Die", "clip": "fall"}
    ]
  }]
})";

/// A headless scene with the saved data, haptics and physics layers of the game, and builders for the
/// characters of an encounter. Static game state is reset around every test.
class EncounterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        th::Log::SetStderrEnabled(false);
        th::Services::SetPrefs(&prefs);
        th::Services::SetVibrationBridge(&vibration);
        th::Layers::Define(1, "People");
        th::Layers::Define(2, "Water");
        th::Layers::Define(3, "Platform");
        th::Layers::Define(4, "UI");
        // These values are static and outlive a test, so they are cleared here and again in
        // TearDown; neither an earlier suite nor a later one sees a lost level from this one.
        GameState::GameNone();
        VibratorManager::ResetStatics();
        // The registry is filled before the library is built on it, because templates name their
        // components by type and a type must be registered to be found.
        th::RegisterEngineComponents(registry);
        RegisterGameComponents(registry);
        library = std::make_unique<th::TemplateLibrary>("", registry);
        std::vector<std::string> errors;
        controller = th::AnimatorController::FromText(kCharacterController, "character.json", errors);
        // A fatal failure here leaves SetUp early with no scene; the test body is then skipped,
        // but TearDown still runs and copes with the null pointer.
        ASSERT_TRUE(controller) << (errors.empty() ? "" : errors.front());
        scene = std::make_unique<th::Scene>();
        scene->MakeActive();
    }

    void TearDown() override {
        // The scene goes first, while the prefs, the vibration bridge and the layers its
        // components may use are still in place.
        scene.reset();
        GameState::GameNone();
        VibratorManager::ResetStatics();
        th::Layers::Reset();
        th::Services::SetVibrationBridge(nullptr);
        th::Services::SetPrefs(nullptr);
        th::Log::SetStderrEnabled(true);
    }

    th::TemplateRef Template(const std::string& name, const std::string& json) {
        std::vector<std::string> errors;
        // A load error fails the test with the first message but does not stop it, so the caller
        // gets an empty reference in that case.
        th::TemplateRef t = library->LoadText(name, json, false, errors);
        EXPECT_TRUE(t) << (errors.empty() ? "" : errors.front());
        return t;
    }

    /// The scene's pool with `count` death bursts (root and first child tintable) and `count` gate
    /// bursts.
    PoolMananger* MakePool(int32_t count) {
        const th::TemplateRef die = Template("die.json", R"({"name": "Die", "components": [
            {"type": "ParticleEffect", "duration": 1.0, "stopAction": "Disable"}, {"type": "MeshRenderer"}, {"type": "DieEffect"}],
            "children": [{"name": "Sparks", "components": [
              {"type": "MeshRenderer", "material": {"color": [1, 1, 1, 0.25]}}]}]})");
        const th::TemplateRef up = Template("up.json", R"({"name": "Up", "scale": [5, 5, 5]})");
        th::Node* node = scene->CreateNode("Pool");
        // The pool must be switched off while its list is filled, so that it finds both entries
        // when it is switched on. A count of 0 gives a pool with nothing to hand out.
        node->SetActive(false);
        auto* pool = node->AddComponent<PoolMananger>();
        pool->pools = {{"dieEffect", die, count}, {"upEffect", up, count}};
        node->SetActive(true);
        return pool;
    }

    /// A soldier with a body (no gravity), a collider of radius 0.25 and an animator, under `parent`.
    People* MakeSoldier(th::Node* parent, const glm::vec3& position, const std::string& name = "Soldier") {
        th::Node* node = scene->CreateNode(name, parent);
        node->SetActive(false);
        node->GetTransform().SetPosition(position);
        auto* body = node->AddComponent<th::Rigidbody>();
        body->SetUseGravity(false);
        body->SetConstraints(th::RigidbodyConstraints::FreezeRotation);
        node->AddComponent<th::SphereCollider>()->SetRadius(0.25f);
        node->AddComponent<th::Animator>()->SetController(controller);
        People* people = node->AddComponent<People>();
        node->SetActive(true);
        return people;
    }

    /// A crowd on a carrier at `centre` with one soldier at each of `positions`, in list order.
    PeopleTroops* MakeTroopAt(const glm::vec3& centre, const std::vector<glm::vec3>& positions) {
        th::Node* node = scene->CreateNode("Carrier");
        // The carrier is placed before the soldiers are added. Their positions are world
        // positions, as Grid has already added the centre, so moving the carrier afterwards would
        // carry them along.
        node->GetTransform().SetPosition(centre);
        node->SetActive(false);
        auto* troops = node->AddComponent<PeopleTroops>();
        for (size_t i = 0; i < positions.size(); ++i) {
            MakeSoldier(node, positions[i], "Soldier" + std::to_string(i));
        }
        node->SetActive(true);
        return troops;
    }

    /// `count` positions on a square grid `spacing` apart around `centre`, row by row.
    static std::vector<glm::vec3> Grid(const glm::vec3& centre, int count, float spacing = 0.6f) {
        std::vector<glm::vec3> out;
        // The side is the square root rounded up: 5 positions need a side of 3, and 0 positions
        // give an empty list.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        for (int i = 0; i < count; ++i) {
            // Subtracting half of side - 1 centres the full square. With 3 positions the side is
            // 2, and index 2 lands at x -0.3, z +0.3 for the default spacing. A last row that is
            // not full is not centred again.
            out.push_back(centre + glm::vec3{(i % side - (side - 1) * 0.5f) * spacing, 0.0f,
                                             (i / side - (side - 1) * 0.5f) * spacing});
        }
        return out;
    }

    // Spreads the crowd on a grid around the carrier; use MakeTroopAt where the exact place of
    // each soldier matters.
    PeopleTroops* MakeTroop(const glm::vec3& centre, int count, float spacing = 0.6f) {
        return MakeTroopAt(centre, Grid(centre, count, spacing));
    }

    // Counts an empty reference as dead, so a list may still hold people whose nodes are gone.
    static int Alive(const std::vector<th::Ref<People>>& list) {
        int n = 0;
        for (const auto& p : list) {
            n += p && p->IsLive() ? 1 : 0;
        }
        return n;
    }

    // Looks at layer 0 only, and is false for a figure without an animator.
    static bool Plays(const People& people, std::string_view state) {
        const th::Animator* animator = people.GetNode().GetComponentInChildren<th::Animator>();
        return animator && animator->GetCurrentStateInfo(0).IsName(state);
    }

    th::MemoryPrefs prefs;
    th::RecordingVibrationBridge vibration;
    th::MemoryLogSink log;
    th::ComponentRegistry registry;
    std::unique_ptr<th::TemplateLibrary> library;
    std::shared_ptr<const th::AnimatorController> controller;
    std::unique_ptr<th::Scene> scene;
};

}  // namespace game::testing
