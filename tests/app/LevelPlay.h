#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/App.h"
#include "app/AppServices.h"
#include "app/LevelScene.h"
#include "app/PlaytestDriver.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/platform/Log.h"
#include "game/core/GameRandom.h"
#include "game/core/GameState.h"

namespace app::testing {

/// Plays one level file in the shipped scene exactly as `tidehop run` does, in process, with `probe`
/// `settings.afterFrame` called after every frame so a test can watch the bodies while the rules play.
inline RunReport PlayLevel(const std::string& assets, const std::string& levelFile,
                           PlaytestDriver::Settings settings, uint32_t seed = 1) {
    RegisterAllComponents();
    AppServices services(std::nullopt, AppServices::Default::MemoryOnly);
    th::TemplateLibrary library(assets);
    th::TemplateLibrary::SetDefault(&library);
    th::Animator::SetAssetsRoot(library.AssetsRoot());
    std::vector<std::string> errors;
    const th::TemplateRef sceneTemplate =
        LevelScene::Load(library, assets + "/scene.json", levelFile, errors);
    EXPECT_TRUE(sceneTemplate) << (errors.empty() ? "" : errors.front());
    RunReport report;
    if (sceneTemplate) {
        game::GameRandom::Seed(seed);
        game::GameState::GameNone();
        th::Log::SetStderrEnabled(false);
        th::Scene scene;
        scene.MakeActive();
        sceneTemplate.Get()->InstantiateRoots(scene);
        PlaytestDriver driver(scene, services.Analytics(), settings);
        report = driver.Run();
        th::Log::SetStderrEnabled(true);
    }
    game::GameState::GameNone();
    th::TemplateLibrary::SetDefault(nullptr);
    return report;
}

}  // namespace app::testing
