#include "app/App.h"

#include <cstdlib>

#include "app/AutoplayCommand.h"
#include "app/CommandLine.h"
#include "app/HelpText.h"
#include "app/RunCommand.h"
#include "app/SceneCommand.h"
#include "app/ScreenshotCommand.h"
#include "app/SolveCommand.h"
#include "app/ValidateCommand.h"
#include "app/WindowCommand.h"
#include "engine/EngineComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "game/GameComponents.h"

namespace app {

std::string AssetsRoot(const std::string& optionValue) {
    if (!optionValue.empty()) {
        return optionValue;
    }
    if (const char* env = std::getenv("TIDEHOP_ASSETS"); env && *env) {
        return env;
    }
    return TIDEHOP_ASSETS_DIR;
}

void RegisterAllComponents() {
    static const bool done = [] {
        th::RegisterEngineComponents(th::ComponentRegistry::Default());
        game::RegisterGameComponents(th::ComponentRegistry::Default());
        return true;
    }();
    (void)done;
}

int RunApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const CommandLine cl = CommandLine::Parse(args, error);
    if (!error.empty()) {
        err << "tidehop: " << error << "\n(see tidehop --help)\n";
        return 2;
    }
    if (cl.Has("--help")) {
        out << kHelpText;
        return 0;
    }
    if (cl.command == "scene") {
        return RunSceneCommand(cl, out, err);
    }
    if (cl.command == "run") {
        return RunRunCommand(cl, out, err);
    }
    if (cl.command == "autoplay") {
        return RunAutoplayCommand(cl, out, err);
    }
    if (cl.command == "solve") {
        return RunSolveCommand(cl, out, err);
    }
    if (cl.command == "validate") {
        return RunValidateCommand(cl, out, err);
    }
    if (cl.command == "screenshot") {
        return RunScreenshotCommand(cl, out, err);
    }
    if (cl.command.empty()) {
        return RunWindowCommand(cl, out, err);
    }
    err << "tidehop: unknown command '" << cl.command << "'\n(see tidehop --help)\n";
    return 2;
}

}  // namespace app
