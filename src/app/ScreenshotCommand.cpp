/*
 * Fills a window plan from the command line and leaves the drawing to RunWindow. Arguments and the
 * target folder are checked first, so a mistake is reported before a window run begins.
 */
#include "app/ScreenshotCommand.h"

#include <filesystem>
#include <system_error>

#include "app/WindowCommand.h"

namespace app {

int RunScreenshotCommand(const CommandLine& cl, std::ostream& out, std::ostream& err) {
    const char* command = "tidehop screenshot";
    if (!cl.positional.empty()) {
        err << command << ": unexpected argument '" << cl.positional[0] << "'\n";
        return 2;
    }
    const std::optional<std::string> path = cl.Get("--out");
    if (!path || path->empty()) {
        err << command << ": --out F.png is required\n";
        return 2;
    }
    WindowPlan plan;
    // Sixty frames run unless `--frames` gives another count, which must be at least 1.
    plan.frames = 60;
    if (auto f = cl.Get("--frames")) {
        long long frames = 0;
        if (!ParseInt(*f, 1, 100000000, frames)) {
            err << command << ": --frames must be a whole number from 1, got '" << *f << "'\n";
            return 2;
        }
        plan.frames = frames;
    }
    if (!ParseWindowOptions(cl, command, plan, err)) {
        return 2;
    }
    std::string absolute;
    std::string error;
    if (!AbsolutePath(*path, absolute, error)) {
        err << command << ": --out: " << error << "\n";
        return 2;
    }
    // The error code keeps a failed query from throwing, and its message, when there is one, is
    // shown as the reason.
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::path(absolute).parent_path(), ec)) {
        err << command << ": the folder of " << *path << " cannot be used ("
            << (ec ? ec.message() : std::string("it does not exist")) << ")\n";
        return 2;
    }
    // Set after ParseWindowOptions, so these values win over anything the options put in the same
    // fields.
    plan.window.hidden = true;
    plan.memoryOnly = true;
    plan.sound = false;
    plan.capturePath = *path;
    plan.labelsPath = cl.Get("--labels-out").value_or("");
    const int status = RunWindow(plan, err);
    // The line is printed only on success; a failure status goes back to the caller unchanged.
    if (status == 0) {
        out << "screenshot " << *path << ": " << plan.window.size.x << " x " << plan.window.size.y
            << ", after " << *plan.frames << " frames\n";
    }
    return status;
}

}  // namespace app
