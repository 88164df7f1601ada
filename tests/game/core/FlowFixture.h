#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/EngineComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/Log.h"
#include "engine/platform/MemoryPrefs.h"
#include "engine/platform/RecordingVibrationBridge.h"
#include "engine/platform/Services.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameComponents.h"
#include "game/control/CameraFollow.h"
#include "game/core/GameManager.h"
#include "game/core/GameRandom.h"
#include "game/core/GameState.h"
#include "game/core/LevelManager.h"
#include "game/encounters/FightSystem.h"
#include "game/services/PoolMananger.h"
#include "game/services/VibratorManager.h"
#include "game/ui/UIManager.h"

namespace game::testing {

/// Counts the hooks its node's copy ran, so a test can tell whether a level copy ever came to life.
class WakeProbe : public th::Component {
public:
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};

/// The game's scene, built in code the way the scene file lays it out: the four managers, the main
/// camera with its follower, the level root, the water line, a pool with one "fx" effect, the confetti
/// and the UI canvas (guide page over the lower half of the screen, success and fail pages with their
/// centred "Button", level label, coin count and icon, vibration button with "VIB_on"/"VIB_off").
///
/// Level templates are made from text: `Level("Name")` is a root with a `LevelItem` naming its
/// "Carrier" (a `Player`) and "CameraStart" (at (0, 8, -6) from the root, turned 30° down).
/// Nothing runs until the test calls `Frames`; the first frame runs the scene's Start hooks.
class FlowFixture : public ::testing::Test {
protected:
    static constexpr float kScreenW = 750.0f;
    static constexpr float kScreenH = 1334.0f;
    /// Screen pixels of the page buttons (centre of the screen) and of the vibration button.
    static constexpr glm::vec2 kButtonAt{375.0f, 667.0f};
    static constexpr glm::vec2 kVibAt{100.0f, 1234.0f};
    /// Inside the guide page, and a spot over no UI element at all.
    static constexpr glm::vec2 kGuideAt{375.0f, 200.0f};
    static constexpr glm::vec2 kNoUiAt{600.0f, 900.0f};
    const glm::vec3 kRootAt{0.0f, 0.0f, 20.0f};

    void SetUp() override {
        th::Log::SetStderrEnabled(false);
        th::Screen::SetSize(750, 1334);
        th::Services::SetPrefs(&prefs);
        th::Services::SetAnalytics(&analytics);
        th::Services::SetVibrationBridge(&bridge);
        VibratorManager::ResetStatics();
        GameState::GameNone();
        GameRandom::Seed(11);
        WakeProbe::awakes = 0;
        th::RegisterEngineComponents(registry);
        RegisterGameComponents(registry);
        registry.Register<WakeProbe>("WakeProbe");
        library = std::make_unique<th::TemplateLibrary>("/nonexistent", registry);
        scene.MakeActive();
        scene.GetInput().SetSource(&input);
    }

    void TearDown() override {
        GameState::GameNone();
        VibratorManager::ResetStatics();
        th::Services::SetVibrationBridge(nullptr);
        th::Services::SetAnalytics(nullptr);
        th::Services::SetPrefs(nullptr);
        th::Screen::SetSize(750, 1334);
        th::Log::SetStderrEnabled(true);
    }

    /// A level template named `name`; `rootComponents` replaces the root's LevelItem entry when given.
    th::TemplateRef Level(const std::string& name, const std::string& rootComponents = "") {
        const std::string components =
            rootComponents.empty()
                ? R"([{"type": "LevelItem", "Player": "@Carrier", "cameraStartTran": "@CameraStart"}])"
                : rootComponents;
        const std::string text = R"({"name": ")" + name + R"(", "components": )" + components + R"(,
            "children": [
              {"name": "Carrier", "position": [0, 1, 0], "components": [{"type": "Player"}, {"type": "WakeProbe"}]},
              {"name": "CameraStart", "position": [0, 8, -6], "rotation": [30, 0, 0]}
            ]})";
        return LoadText(name, text, false);
    }

    th::TemplateRef LoadText(const std::string& name, const std::string& text, bool isScene) {
        std::vector<std::string> errors;
        th::TemplateRef t = library->LoadText(name, text, isScene, errors);
        EXPECT_TRUE(t) << (errors.empty() ? "" : errors.front());
        return t;
    }

    /// Builds the scene with `regular` as the level list and `guide` as the tutorial.
    void Build(std::vector<th::TemplateRef> regular, th::TemplateRef guide) {
        cameraNode = scene.CreateNode("Main Camera");
        cameraNode->SetTag("MainCamera");
        camera = cameraNode->AddComponent<th::Camera>();
        follow = cameraNode->AddComponent<CameraFollow>();

        root = scene.CreateNode("LevelRoot");
        root->GetTransform().SetPosition(kRootAt);
        water = scene.CreateNode("Water");
        water->GetTransform().SetPosition({0.0f, -1.0f, 0.0f});
        th::Node* confettiNode = scene.CreateNode("Confetti");
        confetti = confettiNode->AddComponent<th::ParticleEffect>();
        confettiNode->SetActive(false);

        th::Node* gmNode = Inactive("GameManager");
        gameManager = gmNode->AddComponent<GameManager>();
        gameManager->mainCamera = camera;
        gmNode->SetActive(true);

        th::Node* lmNode = Inactive("LevelManager");
        levelManager = lmNode->AddComponent<LevelManager>();
        levelManager->levels = std::move(regular);
        levelManager->guideLevel = std::move(guide);
        levelManager->coniff = confetti;
        levelManager->waterHorizontalLine = water;
        levelManager->readLevel = root;
        lmNode->SetActive(true);

        fight = scene.CreateNode("FightSystem")->AddComponent<FightSystem>();

        th::Node* poolNode = Inactive("Pool");
        pool = poolNode->AddComponent<PoolMananger>();
        pool->pools = {{"fx", LoadText("fx", R"({"name": "Fx"})", false), 2}};
        poolNode->SetActive(true);

        BuildUi();
    }

    void BuildUi() {
        th::Node* uiCamNode = scene.CreateNode("UICamera");
        uiCamera = uiCamNode->AddComponent<th::Camera>();
        uiCamera->orthographic = true;
        canvasNode = scene.CreateNode("Canvas", uiCamNode);
        canvasNode->SetActive(false);
        canvasNode->AddComponent<th::RectTransform>();
        canvasNode->AddComponent<th::Canvas>();
        canvasNode->AddComponent<th::GraphicRaycaster>();
        ui = canvasNode->AddComponent<UIManager>();
        scene.CreateNode("EventSystem", canvasNode)->AddComponent<th::EventSystem>();

        guide = Rect("Guide", canvasNode, {0.0f, 0.0f}, {1.0f, 0.3f});
        guide->AddComponent<th::Image>();
        pass = Rect("Pass", canvasNode, {0.0f, 0.0f}, {1.0f, 1.0f});
        passButton = PageButton(pass);
        fail = Rect("Fail", canvasNode, {0.0f, 0.0f}, {1.0f, 1.0f});
        failButton = PageButton(fail);
        levelText = Rect("LevelText", canvasNode, {0.5f, 0.9f}, {0.5f, 0.9f})->AddComponent<th::Text>();
        diamonds = Rect("Diamonds", canvasNode, {0.8f, 0.9f}, {0.8f, 0.9f})->AddComponent<th::Text>();
        icon = Rect("DiamondIcon", canvasNode, {0.9f, 0.95f}, {0.9f, 0.95f})->AddComponent<th::Image>();
        th::Node* vibNode = Rect("VIB", canvasNode, {0.0f, 1.0f}, {0.0f, 1.0f}, {100.0f, -100.0f});
        vibNode->AddComponent<th::Image>();
        vib = vibNode->AddComponent<th::Button>();
        vibOn = Rect("VIB_on", vibNode, {0.5f, 0.5f}, {0.5f, 0.5f})->AddComponent<th::Image>();
        vibOff = Rect("VIB_off", vibNode, {0.5f, 0.5f}, {0.5f, 0.5f})->AddComponent<th::Image>();
        vibOn->raycastTarget = false;
        vibOff->raycastTarget = false;
        failEffect = scene.CreateNode("FailEffect", canvasNode);
        successEffect = scene.CreateNode("SuccessEffect", canvasNode);

        ui->VIB_Btn = vib;
        ui->levelTxt = levelText;
        ui->diamondsCount = diamonds;
        ui->diamondsIcon = icon;
        ui->guideUI = guide;
        ui->passUI = pass;
        ui->failUI = fail;
        ui->failEffect = failEffect;
        ui->successEffect = successEffect;
        canvasNode->SetActive(true);
    }

    th::Node* Inactive(const std::string& name) {
        th::Node* n = scene.CreateNode(name);
        n->SetActive(false);
        return n;
    }

    /// A UI node spanning its anchors, or of 100 x 100 units at equal anchors, offset by `at`.
    th::Node* Rect(const std::string& name, th::Node* parent, glm::vec2 min, glm::vec2 max,
                   glm::vec2 at = glm::vec2(0.0f)) {
        th::Node* n = scene.CreateNode(name, parent);
        auto* rect = n->AddComponent<th::RectTransform>();
        rect->anchorMin = min;
        rect->anchorMax = max;
        rect->sizeDelta = min == max ? glm::vec2(100.0f) : glm::vec2(0.0f);
        rect->anchoredPosition = at;
        return n;
    }

    th::Button* PageButton(th::Node* page) {
        th::Node* b = Rect("Button", page, {0.5f, 0.5f}, {0.5f, 0.5f});
        b->AddComponent<th::Image>();
        return b->AddComponent<th::Button>();
    }

    void Frames(int n) { scene.RunFrames(n); }

    /// A press and release at `at` in one frame, then one more frame.
    void Tap(glm::vec2 at) {
        input.Press(at);
        input.Release();
        Frames(1);
    }

    /// The live level copies under the root (those not being destroyed).
    std::vector<th::Node*> Levels() const {
        std::vector<th::Node*> out;
        for (int i = 0; i < root->ChildCount(); ++i) {
            if (!root->GetChild(i)->IsDestroying()) {
                out.push_back(root->GetChild(i));
            }
        }
        return out;
    }
    std::string LevelName() const {
        const auto live = Levels();
        return live.size() == 1 ? live.front()->Name() : "<" + std::to_string(live.size()) + " levels>";
    }

    const std::vector<std::string>& Events() const { return analytics.Lines(); }
    static std::string Started(int level) {
        return R"({"event":"level_started","level":")" + std::to_string(level) + R"("})";
    }
    static std::string Finished(bool won, int level) {
        return std::string(R"({"event":"level_finished","completed":)") + (won ? "true" : "false") +
               R"(,"score":)" + (won ? "1.0" : "0.0") + R"(,"level":")" + std::to_string(level) + R"("})";
    }

    th::MemoryPrefs prefs;
    th::JsonLinesAnalytics analytics;
    th::RecordingVibrationBridge bridge;
    th::MemoryLogSink log;
    th::ScriptedInput input;
    th::ComponentRegistry registry;
    std::unique_ptr<th::TemplateLibrary> library;
    th::Scene scene;

    th::Node* cameraNode = nullptr;
    th::Camera* camera = nullptr;
    CameraFollow* follow = nullptr;
    th::Node* root = nullptr;
    th::Node* water = nullptr;
    th::ParticleEffect* confetti = nullptr;
    GameManager* gameManager = nullptr;
    LevelManager* levelManager = nullptr;
    FightSystem* fight = nullptr;
    PoolMananger* pool = nullptr;
    th::Camera* uiCamera = nullptr;
    th::Node* canvasNode = nullptr;
    UIManager* ui = nullptr;
    th::Node* guide = nullptr;
    th::Node* pass = nullptr;
    th::Node* fail = nullptr;
    th::Button* passButton = nullptr;
    th::Button* failButton = nullptr;
    th::Text* levelText = nullptr;
    th::Text* diamonds = nullptr;
    th::Image* icon = nullptr;
    th::Button* vib = nullptr;
    th::Image* vibOn = nullptr;
    th::Image* vibOff = nullptr;
    th::Node* failEffect = nullptr;
    th::Node* successEffect = nullptr;
};

}  // namespace game::testing
