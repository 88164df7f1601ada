#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsConfig.h"
#include "engine/platform/Log.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/RecordingVibrationBridge.h"
#include "engine/platform/Services.h"
#include "engine/render/Highlight.h"
#include "engine/ui/Text.h"
#include "game/GameComponents.h"
#include "game/control/Player.h"
#include "game/control/Pointer.h"
#include "game/control/ShootPoint.h"
#include "game/core/GameManager.h"
#include "game/core/GameRandom.h"
#include "game/core/GameState.h"
#include "game/core/LevelManager.h"
#include "game/platforms/BossPlatfrom.h"
#include "game/platforms/Platform.h"
#include "game/services/PoolMananger.h"
#include "game/services/VibratorManager.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"
#include "game/ui/ShowText.h"
#include "support/TempDir.h"

namespace game::testing {

/// A headless level without the level manager's loading: physics layers, a water line at y = 0 held
/// by a `LevelManager`, platforms built by code (a box collider tagged "Platform", a `Highlight`), and
/// a carrier with its `Player`, aim arrow and, when asked, a troop of real soldiers.
class PlatformsFixture : public ::testing::Test {
protected:
    static constexpr float kWaterY = 0.0f;

    void SetUp() override {
        th::Layers::Reset();
        th::PhysicsConfig::Reset();
        th::Layers::Define(1, "People");
        th::Layers::Define(2, "Water");
        th::Layers::Define(3, "Platform");
        th::Services::SetPrefs(&prefs);
        th::Services::SetVibrationBridge(&bridge);
        VibratorManager::ResetStatics();
        GameState::GameNone();
        GameRandom::Seed(7);

        th::RegisterEngineComponents(registry);
        RegisterGameComponents(registry);
        std::filesystem::create_directories(dir / "templates");
        Write("templates/dot.json", R"({"name": "Dot", "scale": [2, 2, 2]})");
        Write("templates/popple.json", R"({"name": "Popple"})");
        Write("templates/splash.json", R"({"name": "Splash"})");
        Write("templates/die.json", R"({"name": "Die"})");
        Write("templates/soldier.json", "{" + Soldier("Soldier", 0.0f, 0.0f) + "}");
        library = std::make_unique<th::TemplateLibrary>(dir.string(), registry);
        th::TemplateLibrary::SetDefault(library.get());
        scene.MakeActive();
        scene.GetInput().SetSource(&input);

        water = scene.CreateNode("Water");
        water->GetTransform().SetPosition(glm::vec3(0.0f, kWaterY, 0.0f));
        scene.CreateNode("LevelManager")->AddComponent<LevelManager>()->waterHorizontalLine = water;
        // The game loop, whose first frame sets the state to None (no level is loaded: none is given).
        scene.CreateNode("GameManager")->AddComponent<GameManager>();
        scene.RunFrames(1);
    }

    void TearDown() override {
        th::TemplateLibrary::SetDefault(nullptr);
        th::Services::SetVibrationBridge(nullptr);
        th::Services::SetPrefs(nullptr);
        VibratorManager::ResetStatics();
        GameState::GameNone();
        th::Layers::Reset();
    }

    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    th::TemplateRef Template(const std::string& rel) {
        std::vector<std::string> errors;
        th::TemplateRef t = library->Load(rel, errors);
        EXPECT_TRUE(t) << (errors.empty() ? "" : errors.front());
        return t;
    }

    /// A floating platform centred at `at` (its height above the water line at y = 0), scaled (r, 1, r) so
    /// its radius as a target is r. Its fields are set before it wakes, as a template copy's are. With
    /// `enemies` > 0, an `EnemyGroup` of that many soldiers stands on it, centred on its top.
    /// `dress` adds further contents while the platform is not awake yet.
    Platform* MakePlatform(const std::string& name, const glm::vec3& at, int32_t maxVolume, float r = 1.0f,
                           int enemies = 0, const std::function<void(th::Node&)>& dress = {}) {
        th::Node* node = scene.CreateNode(name);
        node->SetActive(false);
        node->SetTag("Platform");
        node->SetLayer(th::Layers::IndexOf("Platform"));
        node->GetTransform().SetPosition(at);
        node->GetTransform().SetLocalScale(glm::vec3(r, 1.0f, r));
        if (enemies > 0) {
            std::vector<std::string> errors;
            th::TemplateRef group = library->LoadText(
                "enemies.json",
                R"({"name": "Enemies", "components": [{"type": "EnemyGroup"}], "children": [)" +
                    SoldierChildren(enemies) + "]}",
                false, errors);
            EXPECT_TRUE(group) << (errors.empty() ? "" : errors.front());
            group.Instantiate(scene, at + glm::vec3(0.0f, 0.5f, 0.0f), glm::quat(1, 0, 0, 0), node);
        }
        if (dress) {
            dress(*node);
        }
        node->AddComponent<th::BoxCollider>();
        node->AddComponent<th::Highlight>();
        th::Node* label = scene.CreateNode("Label", node);
        scene.CreateNode("Text", scene.CreateNode("Panel", label))->AddComponent<th::Text>();
        label->AddComponent<ShowText>();
        auto* platform = node->AddComponent<Platform>();
        platform->maxVolume = maxVolume;
        platform->horizontalLine = water;
        node->SetActive(true);
        return platform;
    }

    BossPlatfrom* MakeBossPlatform(const glm::vec3& at) {
        th::Node* node = scene.CreateNode("BossPlatform");
        node->SetActive(false);
        node->SetTag("Platform");
        node->GetTransform().SetPosition(at);
        node->AddComponent<th::BoxCollider>();
        auto* platform = node->AddComponent<BossPlatfrom>();
        platform->highlightEffect = node->AddComponent<th::Highlight>();
        platform->boss = scene.CreateNode("Boss", node);
        node->SetActive(true);
        return platform;
    }

    /// The scene's effect pool: `popples` "poppleEffect" objects, and enough splashes and bursts.
    PoolMananger* MakePool(int32_t popples) {
        th::Node* node = scene.CreateNode("Pool");
        node->SetActive(false);
        auto* pool = node->AddComponent<PoolMananger>();
        pool->pools = {{"poppleEffect", Template("templates/popple.json"), popples},
                       {"WaterEffect", Template("templates/splash.json"), 64},
                       {"dieEffect", Template("templates/die.json"), 64}};
        node->SetActive(true);
        return pool;
    }

    /// Active pooled objects named `name`.
    static int ActiveEffects(const PoolMananger& pool, const std::string& name) {
        int n = 0;
        for (th::Transform* child : pool.GetTransform().Children()) {
            n += child->GetNode().ActiveSelf() && child->GetNode().Name() == name ? 1 : 0;
        }
        return n;
    }

    /// The fields of one soldier node at local (x, 0.1, z); kinematic, so it stays where it is put.
    static std::string Soldier(const std::string& name, float x, float z) {
        return R"("name": ")" + name + R"(", "tag": "People", "layer": "People", "position": [)" +
               std::to_string(x) + ", 0.1, " + std::to_string(z) +
               R"(], "components": [{"type": "People"},
                   {"type": "Rigidbody", "isKinematic": true, "constraints": ["FreezeRotation"]},
                   {"type": "CapsuleCollider", "radius": 0.08, "height": 0.5, "center": [0, 0.25, 0]}])";
    }

    /// `count` soldiers: tag and layer "People", a real `People` on a capsule, in a grid of 0.2 spacing
    /// centred on the parent's origin (or on `at` without a parent).
    std::string SoldierChildren(int count) const {
        std::string children;
        for (int i = 0; i < count; ++i) {
            const float x = -0.9f + 0.2f * static_cast<float>(i % 10);
            const float z = -0.4f + 0.2f * static_cast<float>(i / 10);
            children += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) +
                        R"(", "tag": "People", "layer": "People", "position": [)" + std::to_string(x) +
                        ", 0.1, " + std::to_string(z) +
                        R"(], "components": [{"type": "People"},
                           {"type": "Rigidbody", "isKinematic": true, "constraints": ["FreezeRotation"]},
                           {"type": "CapsuleCollider", "radius": 0.08, "height": 0.5, "center": [0, 0.25, 0]}]})";
        }
        return children;
    }

    /// A carrier (tag "Player") at `at` with `Player`, its aim arrow (Pointer, ShootPoint with 8 dots) and
    /// a troop of `soldiers` soldiers. With `body`, a kinematic body and a trigger box make it land on the
    /// first platform it touches.
    Player* MakeCarrier(const glm::vec3& at, int soldiers = 0, bool body = false) {
        std::vector<std::string> errors;
        const std::string children = SoldierChildren(soldiers);
        th::TemplateRef carrier =
            library->LoadText("carrier.json",
                              R"({"name": "Carrier", "tag": "Player", "components": [
                 {"type": "PeopleTroops", "peoplePerfab": "template:templates/soldier.json"},
                 {"type": "Player", "pointer": "@Arrow"})" +
                                  std::string(body ? R"(, {"type": "Rigidbody", "isKinematic": true},
                 {"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.5, 0.5]})"
                                                   : "") +
                                  R"(],
               "children": [{"name": "Arrow", "position": [0, 0.5, 0], "components": [
                   {"type": "Pointer"}, {"type": "ShootPoint", "pointPrefab": "template:templates/dot.json"},
                   {"type": "MeshRenderer", "mesh": "plane", "material": {"texture": "arrow", "color": "#FFCC00"}}]})" +
                                  (children.empty() ? "" : "," + children) + "]}",
                              false, errors);
        EXPECT_TRUE(carrier) << (errors.empty() ? "" : errors.front());
        th::Node* node = carrier.Instantiate(scene, at, glm::quat(1, 0, 0, 0));
        return node ? node->GetComponent<Player>() : nullptr;
    }

    /// Frames of 1/60 s until `seconds` of game time have passed.
    void RunSeconds(double seconds) { scene.RunFrames(static_cast<int>(seconds * 60.0 + 0.5)); }

    /// Press at `from`, then one frame per step of the finger to `to`, without releasing.
    void PressAndDrag(glm::vec2 from, glm::vec2 to) {
        input.Press(from);
        scene.RunFrames(1);
        input.MoveTo(to);
        scene.RunFrames(1);
    }
    void Release() {
        input.Release();
        scene.RunFrames(1);
    }

    th::MemoryLogSink sink;
    th::MemoryPrefs prefs;
    th::RecordingVibrationBridge bridge;
    th::ComponentRegistry registry;
    th::test::TempDir temp;
    std::filesystem::path dir = temp.Path();
    std::unique_ptr<th::TemplateLibrary> library;
    th::ScriptedInput input;
    th::Scene scene;
    th::Node* water = nullptr;
};

}  // namespace game::testing
