#include "FuzzPlay.h"

#include <memory>
#include <vector>

#include "engine/EngineComponents.h"
#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonBounds.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/physics/PhysicsConfig.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/Log.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/RecordingVibrationBridge.h"
#include "engine/platform/Services.h"
#include "game/GameComponents.h"
#include "game/core/GameRandom.h"
#include "game/core/GameState.h"
#include "game/services/VibratorManager.h"

namespace fuzz {
namespace {

/// What every run shares: the component types, the physics layers and a library that keeps the shipped
/// templates once loaded (the input itself is never cached).
struct World {
    explicit World(const std::string& assetsRoot) {
        th::RegisterEngineComponents(registry);
        game::RegisterGameComponents(registry);
        library = std::make_unique<th::TemplateLibrary>(assetsRoot, registry);
        std::vector<std::string> errors;
        th::LoadPhysicsConfig(assetsRoot + "/physics.json", errors);
    }
    th::ComponentRegistry registry;
    std::unique_ptr<th::TemplateLibrary> library;
};

bool LooksLikeScene(std::string_view text) {
    nlohmann::json doc;
    std::string error;
    return th::JsonBounds::Parse(text, doc, error) && doc.is_object() && doc.contains("nodes");
}

}  // namespace

bool FuzzPlay::Run(const std::string& assetsRoot, std::string_view text) {
    static World world(assetsRoot);
    th::TemplateLibrary::SetDefault(world.library.get());
    th::Animator::SetAssetsRoot(world.library->AssetsRoot());
    std::vector<std::string> errors;
    const th::TemplateRef loaded = world.library->LoadText("fuzz.json", text, LooksLikeScene(text), errors);
    bool played = false;
    if (loaded) {
        th::MemoryPrefs prefs;
        th::JsonLinesAnalytics analytics;
        th::RecordingVibrationBridge vibration;
        th::Services::SetPrefs(&prefs);
        th::Services::SetAnalytics(&analytics);
        th::Services::SetVibrationBridge(&vibration);
        game::VibratorManager::ResetStatics();
        game::GameState::GameNone();
        game::GameRandom::Seed(1);
        {
            th::Scene scene;
            scene.MakeActive();
            loaded.Get()->InstantiateRoots(scene);
            scene.RunFrames(3);
        }
        game::GameState::GameNone();
        th::Services::SetVibrationBridge(nullptr);
        th::Services::SetAnalytics(nullptr);
        th::Services::SetPrefs(nullptr);
        played = true;
    }
    th::TemplateLibrary::SetDefault(nullptr);
    return played;
}

}  // namespace fuzz
