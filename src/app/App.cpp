#include "app/App.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>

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
    std::string root = TIDEHOP_ASSETS_DIR;
    if (!optionValue.empty()) {
        root = optionValue;
    } else if (const char* env = std::getenv("TIDEHOP_ASSETS"); env && *env) {
        root = env;
    }
    // Absolute, so that every file named under it resolves the same wherever it is joined; a working
    // directory that cannot be read leaves the path as given.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(root, ec);
    return ec ? root : absolute.lexically_normal().string();
}

void RegisterAllComponents() {
    static const bool done = [] {
        th::RegisterEngineComponents(th::ComponentRegistry::Default());
        game::RegisterGameComponents(th::ComponentRegistry::Default());
        return true;
    }();
    (void)done;
}

namespace {

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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

}  // namespace

int RunApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Every failure the commands foresee has its own message and exit code; anything else that throws
    // (memory, the file system) still ends the command with a message and exit code 1, never an abort.
    try {
        return Dispatch(args, out, err);
    } catch (const std::bad_alloc&) {
        err << "tidehop: out of memory\n";
    } catch (const std::exception& e) {
        err << "tidehop: " << e.what() << "\n";
    } catch (...) {
        err << "tidehop: an unexpected error stopped the command\n";
    }
    return 1;
}

}  // namespace app
