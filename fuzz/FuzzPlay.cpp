/*
 * Loads designer text and plays it briefly, with the process-wide state set up anew for each
 * input. Both entry points keep a World of their own between calls and end in Play, which installs
 * the services, runs the scene and takes the services out again. For inputs that carry a template,
 * ScratchAssets must come first, since the template is written into the folder it prepares.
 */
#include "FuzzPlay.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    // Declared before the library that is built on it, so it is constructed first and destroyed
    // last.
    th::ComponentRegistry registry;
    std::unique_ptr<th::TemplateLibrary> library;
};

// Only the presence of the key counts: {"nodes": 1} is taken as a scene, {"name": "L"} as a
// template. Text that does not parse gives false and goes on to LoadText as a template.
bool LooksLikeScene(std::string_view text) {
    nlohmann::json doc;
    std::string error;
    return th::JsonBounds::Parse(text, doc, error) && doc.is_object() && doc.contains("nodes");
}

/// Loads `text` as the designer file `name` through `world`'s library and plays 3 frames of it.
bool Play(World& world, std::string_view name, std::string_view text) {
    th::TemplateLibrary::SetDefault(world.library.get());
    th::Animator::SetAssetsRoot(world.library->AssetsRoot());
    std::vector<std::string> errors;
    const th::TemplateRef loaded = world.library->LoadText(name, text, LooksLikeScene(text), errors);
    bool played = false;
    if (loaded) {
        th::MemoryPrefs prefs;
        th::JsonLinesAnalytics analytics;
        th::RecordingVibrationBridge vibration;
        th::Services::SetPrefs(&prefs);
        th::Services::SetAnalytics(&analytics);
        th::Services::SetVibrationBridge(&vibration);
        // Statics outlive a run, so they are reset and the random seed is fixed: the outcome must
        // not depend on the inputs played before.
        game::VibratorManager::ResetStatics();
        game::GameState::GameNone();
        game::GameRandom::Seed(1);
        {
            // The inner scope destroys the scene while the services are still installed, so
            // teardown code can still reach them.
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

std::string g_scratch;

// Runs at process exit, where an exception would terminate the program, hence the error_code
// overload.
void RemoveScratch() {
    std::error_code ec;
    std::filesystem::remove_all(g_scratch, ec);
}

}  // namespace

bool FuzzPlay::Run(const std::string& assetsRoot, std::string_view text) {
    // Built on the first call only; a different assetsRoot passed later has no effect.
    static World world(assetsRoot);
    return Play(world, "fuzz.json", text);
}

const std::string& FuzzPlay::ScratchAssets(const std::string& shippedRoot) {
    if (!g_scratch.empty()) {
        return g_scratch;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tidehop-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("tidehop fuzz: mkdtemp");
        std::abort();
    }
    g_scratch = pattern;
    // Registered before the copy, so a normal exit removes the folder even if copying stopped
    // halfway.
    std::atexit(RemoveScratch);
    std::filesystem::copy(shippedRoot, g_scratch, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(std::filesystem::path(g_scratch) / "fuzz");
    return g_scratch;
}

bool FuzzPlay::RunWithTemplate(const std::string& scratchRoot, std::string_view input) {
    static World world(scratchRoot);
    // "T\0L" gives template "T" and level "L". An input ending in NUL gives an empty level, not
    // the default one.
    const size_t split = input.find('\0');
    const std::string_view templateText = input.substr(0, split);
    const std::string_view level = split == std::string_view::npos ? kDefaultLevel : input.substr(split + 1);
    {
        // The block closes the stream, so the text is flushed to disk before the level that refers
        // to it is loaded.
        std::ofstream out(std::filesystem::path(scratchRoot) / "fuzz" / "t.json",
                          std::ios::binary | std::ios::trunc);
        out.write(templateText.data(), static_cast<std::streamsize>(templateText.size()));
    }
    // The template file changes with every input: nothing read from it may outlive one.
    world.library->ClearCache();
    return Play(world, "level.json", level);
}

}  // namespace fuzz
