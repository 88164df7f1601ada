/*
 * Loads a scene file, runs it for a number of frames without a window and prints its time and node
 * count. The template library is a local that is also installed as the global default, so physics
 * settings and the scene are loaded after that, and the default is cleared on each return that
 * follows.
 */
#include "app/SceneCommand.h"

#include <filesystem>

#include "app/App.h"
#include "app/AppServices.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/physics/PhysicsConfig.h"

namespace app {

int RunSceneCommand(const CommandLine& cl, std::ostream& out, std::ostream& err) {
    if (cl.positional.size() != 1) {
        err << "tidehop scene: expected one scene file\n";
        return 2;
    }
    long long frames = 60;
    // Without the option 60 frames run. Zero is valid: the scene is built and reported without a
    // frame being run. The upper bound fits an int, which the cast for RunFrames relies on.
    if (auto f = cl.Get("--frames"); f && !ParseInt(*f, 0, 100000000, frames)) {
        err << "tidehop scene: --frames must be a whole number from 0, got '" << *f << "'\n";
        return 2;
    }
    std::string file;
    std::string error;
    if (!AbsolutePath(cl.positional[0], file, error)) {
        err << "tidehop scene: " << error << "\n";
        return 2;
    }
    RegisterAllComponents();
    AppServices services(cl.Get("--data-dir"), AppServices::Default::UserDataDir,
                         AppServices::HeadlessPolicy(cl.Get("--data-dir")));
    if (services.InUseElsewhere()) {
        err << "tidehop scene: " << services.InUseMessage() << "\n";
        return 1;
    }
    th::TemplateLibrary library(AssetsRoot(cl.Get("--assets").value_or("")));
    // From here on, an early return must reset the default, or it would point at a destroyed
    // library.
    th::TemplateLibrary::SetDefault(&library);
    th::Animator::SetAssetsRoot(library.AssetsRoot());
    std::vector<std::string> errors;
    if (!th::LoadPhysicsConfig(library.AssetsRoot() + "/physics.json", errors)) {
        for (const std::string& e : errors) {
            err << e << "\n";
        }
        th::TemplateLibrary::SetDefault(nullptr);
        return 2;
    }
    th::TemplateRef sceneTemplate = library.LoadScene(file, errors);
    if (!sceneTemplate) {
        for (const std::string& e : errors) {
            err << e << "\n";
        }
        th::TemplateLibrary::SetDefault(nullptr);
        return 2;
    }
    {
        // The inner block destroys the scene while the library is still alive and installed as the
        // default.
        th::Scene scene;
        scene.MakeActive();
        sceneTemplate.Get()->InstantiateRoots(scene);
        scene.RunFrames(static_cast<int>(frames));
        out << "scene " << cl.positional[0] << ": " << frames << " frames, " << scene.GetTime().Now()
            << " game seconds, " << scene.NodeCount() << " nodes\n";
    }
    th::TemplateLibrary::SetDefault(nullptr);
    return 0;
}

}  // namespace app
