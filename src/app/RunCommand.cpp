/*
 * Checks the command line, plays one route headless and writes the report. Options are parsed
 * before components are registered or services opened, so a bad argument ends the run with nothing
 * started. The report goes to `out`, while errors and the run's log go to `err`, which keeps JSON
 * output parseable. Status 2 means bad input and status 1 means the data is in use elsewhere.
 */
#include "app/RunCommand.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/App.h"
#include "app/AppServices.h"
#include "app/LevelPlaytest.h"

namespace app {
namespace {

// Seed, time limits and tap frames keep their defaults when their option is absent, as
// ParseOptions writes them only when it is given.
struct RunOptions {
    std::string level;
    std::string scene;
    PlaytestDriver::Settings settings;
    uint32_t seed = 1;
    bool json = false;
};

// "0,2,1" gives {0, 2, 1}, and an empty text is a valid route with no jumps. On failure `route`
// may hold the entries read before the bad one.
bool ParseRoute(const std::string& text, std::vector<int>& route) {
    route.clear();
    if (text.empty()) {
        return true;
    }
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        long long v = 0;
        if (!ParseInt(item, 0, 1000, v)) {
            return false;
        }
        route.push_back(static_cast<int>(v));
    }
    // getline yields no empty item after a final comma, so "1,2," would otherwise pass as {1, 2}.
    return text.back() != ',';
}

/// A finite number of seconds up to 1e6; above 0, or from 0 when `zeroAllowed`.
bool ParseSeconds(const std::string& text, double& out, bool zeroAllowed = false) {
    if (text.empty()) {
        return false;
    }
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The end check refuses trailing text such as "5s" and text with no number in it. strtod also
    // accepts "inf" and "nan", which isfinite turns away. `out` is left as it was on failure.
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0.0 || (v == 0.0 && !zeroAllowed) ||
        v > 1.0e6) {
        return false;
    }
    out = v;
    return true;
}

/// Reads the options; false with the reason on `err`.
bool ParseOptions(const CommandLine& cl, const std::string& assets, RunOptions& o, std::ostream& err) {
    if (cl.positional.size() != 1) {
        err << "tidehop run: expected one level file\n";
        return false;
    }
    std::string error;
    // The scene path is resolved only when `--scene` is given; otherwise the default under the
    // assets folder is filled in below.
    if (!AbsolutePath(cl.positional[0], o.level, error) ||
        (cl.Get("--scene") && !AbsolutePath(*cl.Get("--scene"), o.scene, error))) {
        err << "tidehop run: " << error << "\n";
        return false;
    }
    if (!cl.Get("--scene")) {
        o.scene = (std::filesystem::path(assets) / "scene.json").string();
    }
    const std::optional<std::string> route = cl.Get("--route");
    if (!route) {
        err << "tidehop run: --route I,J,... is required (the neighbour index chosen on each platform)\n";
        return false;
    }
    if (!ParseRoute(*route, o.settings.route)) {
        err << "tidehop run: --route must be whole numbers from 0 separated by commas, got '" << *route
            << "'\n";
        return false;
    }
    if (auto s = cl.Get("--seed")) {
        long long v = 0;
        // The upper bound is the largest 32-bit unsigned value, so the cast to uint32_t loses
        // nothing.
        if (!ParseInt(*s, 0, 4294967295LL, v)) {
            err << "tidehop run: --seed must be a whole number from 0 to 4294967295, got '" << *s << "'\n";
            return false;
        }
        o.seed = static_cast<uint32_t>(v);
    }
    // The message needs both a given option and a bad value; without the option the driver's own
    // limit stands.
    if (auto t = cl.Get("--max-seconds"); t && !ParseSeconds(*t, o.settings.maxSeconds)) {
        err << "tidehop run: --max-seconds must be a number of seconds above 0, got '" << *t << "'\n";
        return false;
    }
    // Zero is allowed here, unlike for `--max-seconds`, and means no idle time before the first
    // aim.
    if (auto t = cl.Get("--idle-seconds"); t && !ParseSeconds(*t, o.settings.idleBeforeFirstAim, true)) {
        err << "tidehop run: --idle-seconds must be a number of seconds from 0, got '" << *t << "'\n";
        return false;
    }
    if (auto t = cl.Get("--pin-tap-frames")) {
        long long frames = 0;
        if (!ParseInt(*t, 0, 1000000, frames)) {
            err << "tidehop run: --pin-tap-frames must be a whole number from 0, got '" << *t << "'\n";
            return false;
        }
        o.settings.pinTapFrames = static_cast<int>(frames);
    }
    o.json = cl.Has("--json");
    return true;
}

void PrintAll(const std::vector<std::string>& lines, std::ostream& err) {
    for (const std::string& e : lines) {
        err << e << "\n";
    }
}

}  // namespace

int RunRunCommand(const CommandLine& cl, std::ostream& out, std::ostream& err) {
    const std::string assets = AssetsRoot(cl.Get("--assets").value_or(""));
    RunOptions options;
    if (!ParseOptions(cl, assets, options, err)) {
        return 2;
    }
    // Registration comes before the playtest loads its scene and level.
    RegisterAllComponents();
    AppServices services(cl.Get("--data-dir"), AppServices::Default::MemoryOnly,
                         AppServices::HeadlessPolicy(cl.Get("--data-dir")));
    if (services.InUseElsewhere()) {
        err << "tidehop run: " << services.InUseMessage() << "\n";
        return 1;
    }
    LevelPlaytest playtest(assets);
    std::vector<std::string> errors;
    if (!playtest.Load(options.scene, options.level, errors)) {
        PrintAll(errors, err);
        return 2;
    }
    const LevelPlaytest::Outcome outcome =
        playtest.Play(options.settings, options.seed, services.Analytics());
    // The log is printed before the outcome is checked, so its lines appear even when the run is
    // refused below.
    PrintAll(outcome.log, err);
    const RunReport& report = outcome.report;
    const std::string& problem = outcome.routeProblem;
    const bool levelMissing = outcome.levelMissing;
    // Both refusals return before the report is written, so `out` stays empty on status 2.
    if (levelMissing) {
        err << "tidehop run: the level manager did not load " << cl.positional[0] << "\n";
        return 2;
    }
    if (!problem.empty()) {
        err << "tidehop run: " << problem << "\n";
        return 2;
    }
    if (options.json) {
        report.WriteJson(out);
    } else {
        report.WriteSummary(out);
    }
    return 0;
}

}  // namespace app
