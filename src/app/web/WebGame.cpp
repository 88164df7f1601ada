#include "app/web/WebGame.h"

#include <SDL2/SDL.h>
#include <SDL_mixer.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/AppServices.h"
#include "app/PlaytestDriver.h"
#include "app/WindowSession.h"
#include "app/web/WebThemeMaker.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClipRegistry.h"
#include "engine/audio/AudioServices.h"
#include "engine/audio/HeldAudioBackend.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/input/SdlInputSource.h"
#include "engine/physics/PhysicsConfig.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/FilePrefs.h"
#include "engine/platform/Services.h"
#include "engine/render/GlRenderService.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/control/Player.h"
#include "game/core/Data.h"
#include "game/core/GameState.h"
#include "game/platforms/BasePlatform.h"
#include "game/troops/PeopleTroops.h"

namespace app {
namespace {

// As in the desktop window: contacts for a full crowd pressed together come from Bullet's pools.
constexpr int kPhysicsPool = 6144;
constexpr float kAimDragPixels = 100.0f;
// The music's making takes about this much of each frame until it is done (a little over a second).
constexpr double kThemeStepSeconds = 0.004;

const char* StateName(game::GameState::StatrList s) {
    switch (s) {
        case game::GameState::StatrList::None:
            return "None";
        case game::GameState::StatrList::Start:
            return "Start";
        case game::GameState::StatrList::Pass:
            return "Pass";
        case game::GameState::StatrList::Over:
            return "Over";
        case game::GameState::StatrList::Pause:
            return "Pause";
        case game::GameState::StatrList::Loading:
            return "Loading";
    }
    return "None";
}

/// Asks the page to copy the prefs file `file` to the browser's storage (it reports a refusal once).
void PersistSaves(const std::string& file) {
    EM_ASM(
        {
            if (Module["tidehopPersist"]) {
                Module["tidehopPersist"](UTF8ToString($0));
            }
        },
        file.c_str());
}

}  // namespace

WebGame::WebGame() = default;

WebGame::~WebGame() {
    if (scene_) {
        scene_->Service<th::GlRenderService>().SetRenderer(nullptr);
        scene_->GetInput().SetSource(nullptr);
    }
    scene_.reset();
    th::TemplateLibrary::SetDefault(nullptr);
    if (audio_) {
        th::AudioServices::SetBackend(nullptr);
    }
    held_.reset();
    themeHeld_.reset();
    audio_.reset();
    services_.reset();
    session_.reset();
}

bool WebGame::Start(glm::ivec2 size, const std::string& assets, const std::string& dataDir,
                    std::ostream& err) {
    RegisterAllComponents();
    th::PhysicsWorld::SetPoolSize(kPhysicsPool);
    session_ = std::make_unique<WindowSession>();
    WindowSession::Options options;
    options.size = size;
    if (!session_->Open(options, err)) {
        return false;
    }
    services_ = std::make_unique<AppServices>(dataDir);
    // The phone's motor in place of the services' recorder; the services put back none when they end.
    th::Services::SetVibrationBridge(&vibration_);
    if (auto* prefs = dynamic_cast<th::FilePrefs*>(&th::Services::GetPrefs())) {
        prefs->SetPersistHook([file = prefs->File().string()] { PersistSaves(file); });
    }
    // The browser lets sound play only after the player's first touch; the page resumes the audio
    // context then, and until then the mixer plays into a suspended context. Voices wait until the
    // first frame is on screen; the music's also until it is made.
    audio_ = std::make_unique<th::SdlMixerBackend>();
    th::AudioBackend* device = audio_.get();
    // The music is made over the first frames at the device's own rate, so that neither its synthesis
    // nor the mixer's conversion holds up a frame; the built-in clip would be made whole on first play.
    int deviceRate = 0;
    Uint16 deviceFormat = 0;
    int deviceChannels = 0;
    if (Mix_QuerySpec(&deviceRate, &deviceFormat, &deviceChannels) != 0 && deviceRate > 0) {
        theme_ = std::make_unique<WebThemeMaker>(deviceRate);
        th::AudioClipRegistry::Register(theme_->Clip());
        themeHeld_ = std::make_unique<th::HeldAudioBackend>(
            *audio_,
            [clip = theme_->Clip().get()](const th::VoiceRequest& r) { return r.clip.get() == clip; });
        device = themeHeld_.get();
    }
    held_ = std::make_unique<th::HeldAudioBackend>(*device);
    th::AudioServices::SetBackend(held_.get());

    library_ = std::make_unique<th::TemplateLibrary>(assets);
    th::TemplateLibrary::SetDefault(library_.get());
    th::Animator::SetAssetsRoot(library_->AssetsRoot());
    std::vector<std::string> errors;
    th::TemplateRef sceneTemplate;
    if (th::LoadPhysicsConfig(library_->AssetsRoot() + "/physics.json", errors)) {
        sceneTemplate = library_->LoadScene(library_->AssetsRoot() + "/scene.json", errors);
    }
    if (!sceneTemplate) {
        for (const std::string& e : errors) {
            err << e << "\n";
        }
        return false;
    }
    scene_ = std::make_unique<th::Scene>();
    scene_->MakeActive();
    scene_->GetInput().SetSource(&session_->Input());
    scene_->Service<th::GlRenderService>().SetRenderer(&session_->Renderer());
    sceneTemplate.Get()->InstantiateRoots(*scene_);
    last_ = SDL_GetPerformanceCounter();
    return true;
}

bool WebGame::Frame() {
    if (!scene_ || hidden_) {
        return false;
    }
    if (frames_ == 1) {
        held_->Release();
    }
    if (frames_ >= 1 && themeHeld_ && themeHeld_->IsHeld() && theme_->Step(kThemeStepSeconds)) {
        themeHeld_->Release();
    }
    session_->SyncScreenSize();
    const uint64_t now = SDL_GetPerformanceCounter();
    const double dt = static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = now;
    scene_->RunFrame(dt);
    session_->Swap();
    ++frames_;
    return true;
}

void WebGame::SetHidden(bool hidden) {
    if (hidden == hidden_ || !scene_) {
        return;
    }
    hidden_ = hidden;
    audio_->SetPaused(hidden);
    if (hidden) {
        th::Services::GetPrefs().Commit();
    } else {
        // Time hidden is time that never happened for the game.
        last_ = SDL_GetPerformanceCounter();
    }
}

void WebGame::Resize(glm::ivec2 size) {
    if (SDL_Window* window = SDL_GL_GetCurrentWindow(); window && size.x > 0 && size.y > 0) {
        SDL_SetWindowSize(window, size.x, size.y);
        session_->SyncScreenSize();
    }
}

std::string WebGame::StateJson() const {
    nlohmann::ordered_json state;
    state["level"] = game::Data::GetCurLevel();
    state["coins"] = game::Data::GetCoin();
    state["state"] = StateName(game::GameState::CurrentState());
    const game::PeopleTroops* troops = scene_ ? scene_->FindFirst<game::PeopleTroops>() : nullptr;
    state["crowd"] = troops ? troops->GetBaseCount() : 0;
    return state.dump();
}

std::string WebGame::AimJson(int index) const {
    const game::Player* player = scene_ ? scene_->FindFirst<game::Player>() : nullptr;
    const game::BasePlatform* platform = player ? player->GetCurPlatform() : nullptr;
    if (!platform || !game::GameState::IsStateStart() || !player->isCanOperated || index < 0 ||
        static_cast<size_t>(index) >= platform->angles.size()) {
        return "null";
    }
    const glm::vec2 window = platform->angles[static_cast<size_t>(index)];
    if (!std::isfinite(window.x) || !std::isfinite(window.y)) {
        return "null";
    }
    // Screen pixels are drawable pixels with y up; the page speaks CSS pixels with y down.
    const float perCss = PixelsPerCss();
    const glm::vec2 drag = PlaytestDriver::DragFor((window.x + window.y) * 0.5f, kAimDragPixels * perCss);
    nlohmann::ordered_json aim;
    aim["dx"] = drag.x / perCss;
    aim["dy"] = -drag.y / perCss;
    return aim.dump();
}

std::string WebGame::ButtonsJson() const {
    nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
    std::vector<th::Button*> found;
    if (scene_) {
        scene_->FindAll<th::Button>(found);
    }
    const float perCss = PixelsPerCss();
    for (th::Button* button : found) {
        th::RectTransform* rect = button->GetNode().GetComponent<th::RectTransform>();
        if (!rect || !button->IsActiveAndEnabled() || !button->interactable) {
            continue;
        }
        const glm::vec4 middle =
            rect->LocalToScreenMatrix() * glm::vec4(rect->GetRect().Center(), 0.0f, 1.0f);
        nlohmann::ordered_json entry;
        const th::Transform* parent = button->GetTransform().Parent();
        entry["name"] = (parent ? parent->GetNode().Name() + "/" : std::string()) + button->GetNode().Name();
        entry["x"] = middle.x / perCss;
        entry["y"] = (static_cast<float>(th::Screen::Height()) - middle.y) / perCss;
        buttons.push_back(std::move(entry));
    }
    return buttons.dump();
}

float WebGame::PixelsPerCss() const {
    int cssWidth = 0, cssHeight = 0;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
        SDL_GetWindowSize(window, &cssWidth, &cssHeight);
    }
    return cssWidth > 0 ? static_cast<float>(th::Screen::Width()) / static_cast<float>(cssWidth) : 1.0f;
}

bool WebGame::SetCrowd(int32_t count) {
    game::PeopleTroops* troops = scene_ ? scene_->FindFirst<game::PeopleTroops>() : nullptr;
    if (!troops || count < 1 || count > game::Data::CROWD_LIMIT) {
        return false;
    }
    troops->MultiplePeople(count);
    return true;
}

}  // namespace app
