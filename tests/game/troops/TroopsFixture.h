/*
 * Builds the small world the soldier tests run in and takes the global settings back afterwards.
 * SetUp first resets and fills process-wide state, then registers the components, writes the
 * templates to a temporary folder and opens a library on it, and last places ground, water and
 * level manager in the scene. The helpers make pools, soldiers and troops through that library, so
 * they can be used once SetUp has run. Tests read their results from the scene and from the log
 * sink, through which haptics are counted as well.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineComponents.h"
#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsConfig.h"
#include "engine/platform/Log.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/RecordingVibrationBridge.h"
#include "engine/platform/Services.h"
#include "game/GameComponents.h"
#include "game/core/GameRandom.h"
#include "game/core/GameState.h"
#include "game/core/LevelManager.h"
#include "game/encounters/DieEffect.h"
#include "game/services/PoolMananger.h"
#include "game/services/VibratorManager.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"
#include "support/TempDir.h"

namespace game::testing {

/// A headless world for soldiers: physics layers, a 10 x 10 platform whose top is at y = 0 (tag
/// "Platform"), a water line at y = -1, a pool with "dieEffect" and "WaterEffect", the real soldier
/// animation controller, and a soldier template on a capsule.
class TroopsFixture : public ::testing::Test {
protected:
    static constexpr float kWaterY = -1.0f;

    void SetUp() override {
        // Layers, physics settings and services are shared by the whole process, so whatever an
        // earlier test left is cleared before new values are set.
        th::Layers::Reset();
        th::PhysicsConfig::Reset();
        th::Layers::Define(1, "People");
        th::Layers::Define(2, "Water");
        th::Layers::Define(3, "Platform");
        th::Services::SetPrefs(&prefs);
        th::Services::SetVibrationBridge(&bridge);
        VibratorManager::ResetStatics();
        GameState::GameNone();
        // A fixed seed makes the random draws, and with them the positions of new soldiers, repeat
        // from run to run.
        GameRandom::Seed(7);
        th::Animator::SetAssetsRoot(TIDEHOP_TROOPS_ASSETS_DIR);

        th::RegisterEngineComponents(registry);
        RegisterGameComponents(registry);
        // Adds DieEffect when the game's own registration has not done so, which avoids
        // registering one name twice.
        if (!registry.Find("DieEffect")) {
            registry.Register<DieEffect>("DieEffect");
        }
        // An output stream does not create folders, so this one must exist before the first Write.
        std::filesystem::create_directories(dir / "templates");
        // Designer files may name only files of their own assets folder: the soldier's controller too.
        std::filesystem::copy(TIDEHOP_TROOPS_ASSETS_DIR "/anim", dir / "anim");
        // The capsule's centre lies at half its height, 0.3 of 0.6, so the soldier's origin is at
        // its feet and y = 0 means standing on the platform. Frozen rotation keeps it from tipping
        // over.
        Write("templates/soldier.json", R"({"name": "Soldier", "components": [
            {"type": "People", "skinColor": [1, 0.5, 0.25, 1]},
            {"type": "Rigidbody", "constraints": ["FreezeRotation"]},
            {"type": "CapsuleCollider", "radius": 0.15, "height": 0.6, "center": [0, 0.3, 0]}],
          "children": [{"name": "Model", "components": [{"type": "Animator", "controller": "anim/soldier.json"}]}]})");
        // The burst does not play on being switched on, so a playing one shows that it was started
        // on purpose. The shard's alpha of 0.25 differs from the skin's 1, which lets a test tell
        // which of the two was kept.
        Write("templates/die.json", R"({"name": "DieFx", "components": [
            {"type": "DieEffect"},
            {"type": "ParticleEffect", "playOnEnable": false, "stopAction": "Disable", "duration": 1},
            {"type": "MeshRenderer", "mesh": "plane"}],
          "children": [{"name": "Shard", "components": [
            {"type": "MeshRenderer", "mesh": "cube", "material": {"color": [1, 1, 1, 0.25]}}]}]})");
        Write("templates/water.json", R"({"name": "WaterFx", "components": [
            {"type": "ParticleEffect", "stopAction": "Disable", "duration": 1}]})");
        library = std::make_unique<th::TemplateLibrary>(dir.string(), registry);
        th::TemplateLibrary::SetDefault(library.get());
        scene.MakeActive();

        platform = scene.CreateNode("Ground");
        platform->SetTag("Platform");
        platform->SetLayer(th::Layers::IndexOf("Platform"));
        // The box is 1 m high, so a centre at -0.5 puts its top at 0. It reaches from -5 to 5
        // along x and z.
        platform->GetTransform().SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        platform->AddComponent<th::BoxCollider>()->SetSize(glm::vec3(10.0f, 1.0f, 10.0f));

        water = scene.CreateNode("Water");
        water->GetTransform().SetPosition(glm::vec3(0.0f, kWaterY, 0.0f));
        th::Node* levels = scene.CreateNode("LevelManager");
        levels->AddComponent<LevelManager>()->waterHorizontalLine = water;
    }

    // Runs while the members still exist, so the global pointers to the library, the bridge and
    // the preferences are cleared before those objects are destroyed.
    void TearDown() override {
        th::TemplateLibrary::SetDefault(nullptr);
        th::Animator::SetAssetsRoot("");
        th::Services::SetVibrationBridge(nullptr);
        th::Services::SetPrefs(nullptr);
        VibratorManager::ResetStatics();
        GameState::GameNone();
        th::Layers::Reset();
    }

    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    th::TemplateRef Template(const std::string& rel) {
        // A failed load fails the test with the first message but does not stop it, so the caller
        // can receive an empty reference.
        std::vector<std::string> errors;
        th::TemplateRef t = library->Load(rel, errors);
        EXPECT_TRUE(t) << (errors.empty() ? "" : errors.front());
        return t;
    }

    /// The scene's pool with `dieCount` bursts and `waterCount` splashes.
    PoolMananger* MakePool(int32_t dieCount = 4, int32_t waterCount = 4) {
        th::Node* node = scene.CreateNode("Pool");
        // The node is off while its pools are set, so the list is already filled when the
        // component is switched on.
        node->SetActive(false);
        auto* pool = node->AddComponent<PoolMananger>();
        pool->pools = {{"dieEffect", Template("templates/die.json"), dieCount},
                       {"WaterEffect", Template("templates/water.json"), waterCount}};
        node->SetActive(true);
        return pool;
    }

    People* MakeSoldier(const glm::vec3& at, th::Node* parent = nullptr) {
        th::Node* node =
            Template("templates/soldier.json").Instantiate(scene, at, glm::quat(1, 0, 0, 0), parent);
        return node ? node->GetComponent<People>() : nullptr;
    }

    /// A carrier (tag "Player") at `at` holding a troop of `count` soldiers placed in a row along x.
    PeopleTroops* MakeTroop(int count, const glm::vec3& at = glm::vec3(0.0f)) {
        // Soldiers stand in rows of ten: number 13 gets x = -1.0 + 0.2 * 3 = -0.4 and z = 0.2. The
        // step of 0.2 m exceeds their width of 0.16 m, so neighbours start apart. Their capsules
        // are slimmer than the one in templates/soldier.json, from which the troop makes its
        // newcomers.
        std::string children;
        for (int i = 0; i < count; ++i) {
            children +=
                std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) + R"(", "position": [)" +
                std::to_string(-1.0f + 0.2f * static_cast<float>(i % 10)) + ", 0, " +
                std::to_string(0.2f * static_cast<float>(i / 10)) +
                R"(], "components": [{"type": "People"}, {"type": "Rigidbody", "constraints": ["FreezeRotation"]},
                           {"type": "CapsuleCollider", "radius": 0.08, "height": 0.5, "center": [0, 0.25, 0]}],
                        "children": [{"name": "Model", "components": [{"type": "Animator", "controller": "anim/soldier.json"}]}]})";
        }
        std::vector<std::string> errors;
        // Loaded from the text built above; no carrier.json is written to the folder.
        th::TemplateRef carrier = library->LoadText("carrier.json",
                                                    R"({"name": "Carrier", "tag": "Player", "components": [
                 {"type": "PeopleTroops", "peoplePerfab": "template:templates/soldier.json"}],
               "children": [)" + children + "]}",
                                                    false, errors);
        EXPECT_TRUE(carrier) << (errors.empty() ? "" : errors.front());
        th::Node* node = carrier.Instantiate(scene, at, glm::quat(1, 0, 0, 0));
        return node ? node->GetComponent<PeopleTroops>() : nullptr;
    }

    /// Frames of 1/60 s until `seconds` of game time have passed.
    void RunSeconds(double seconds) { scene.RunFrames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // Counts messages in the log, so clearing the sink also sets this back to zero.
    int Haptics() const { return sink.Count("[VibratorManager]:Trigger1"); }

    /// Active pooled objects whose name is `name`.
    int ActiveEffects(const PoolMananger& pool, const std::string& name) const {
        int n = 0;
        for (th::Transform* child : pool.GetTransform().Children()) {
            n += child->GetNode().ActiveSelf() && child->GetNode().Name() == name ? 1 : 0;
        }
        return n;
    }

    // Members are destroyed in reverse order: the scene goes before the library, and the library
    // before the folder and the registry it was built on. dir is initialised from temp, so it must
    // stay declared after it.
    th::MemoryLogSink sink;
    th::MemoryPrefs prefs;
    th::RecordingVibrationBridge bridge;
    th::ComponentRegistry registry;
    th::test::TempDir temp;
    std::filesystem::path dir = temp.Path();
    std::unique_ptr<th::TemplateLibrary> library;
    th::Scene scene;
    th::Node* platform = nullptr;
    th::Node* water = nullptr;
};

}  // namespace game::testing
