#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsConfig.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/Services.h"
#include "game/core/GameState.h"
#include "game/encounters/FightSystem.h"

namespace bench {

/// A game scene for benchmarks with the shipped templates: the fight coordinator and a 40 x 40 m static
/// ground (a plain collider tagged "Platform", its top at y = 0), the game state `Start`. Nothing runs
/// until the benchmark steps it; frames are exactly 1/60 s.
struct GroundScene {
    th::MemoryPrefs prefs;
    std::unique_ptr<th::TemplateLibrary> library;
    std::unique_ptr<th::Scene> scene;

    GroundScene() {
        th::Services::SetPrefs(&prefs);
        app::RegisterAllComponents();
        const std::string assets = app::AssetsRoot("");
        std::vector<std::string> errors;
        th::LoadPhysicsConfig(assets + "/physics.json", errors);
        library = std::make_unique<th::TemplateLibrary>(assets);
        th::TemplateLibrary::SetDefault(library.get());
        th::Animator::SetAssetsRoot(assets);
        scene = std::make_unique<th::Scene>();
        scene->MakeActive();
        game::GameState::GameStart();
        scene->CreateNode("FightSystem")->AddComponent<game::FightSystem>();
        th::Node* ground = scene->CreateNode("Ground");
        ground->SetTag("Platform");
        ground->SetLayer(th::Layers::IndexOf("Platform"));
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<th::BoxCollider>()->SetSize({40, 1, 40});
    }
    ~GroundScene() {
        scene.reset();
        th::TemplateLibrary::SetDefault(nullptr);
        th::Services::SetPrefs(nullptr);
        game::GameState::GameNone();
    }
    GroundScene(const GroundScene&) = delete;
    GroundScene& operator=(const GroundScene&) = delete;

    /// A copy of the template at `file` (relative to the assets) at `at`; null when it does not load.
    th::Node* Spawn(const std::string& file, const glm::vec3& at) {
        std::vector<std::string> errors;
        th::TemplateRef t = library->Load(file, errors);
        return t ? t.Instantiate(*scene, at, glm::quat(1, 0, 0, 0)) : nullptr;
    }
};

}  // namespace bench
