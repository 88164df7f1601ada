/*
 * Finds the routes through one level from its rules, plays each in a child process and sets the
 * play beside the prediction. The parent loads the level, reads the rules, enumerates the routes
 * and sorts them for scheduling; a child hands back only a JSON text. Those texts return to
 * enumeration order before they are judged and printed, so the report's order does not depend on
 * the number of jobs. The route list must outlive the report lines, which point into it.
 */
#include "app/SolveCommand.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/AppServices.h"
#include "app/ForkPool.h"
#include "app/LevelPlaytest.h"
#include "app/RouteCheck.h"
#include "app/RouteEnumerator.h"

namespace app {
namespace {

// More routes than any level is meant to have; a level past it is reported as cut short.
constexpr size_t kRouteLimit = 20000;

// After ParseOptions both paths are absolute and `jobs` is at least 1 when given by hand; the 0
// here only stands until then.
struct SolveOptions {
    std::string level;
    std::string scene;
    int jobs = 0;
    uint32_t seed = 1;
    bool json = false;
};

// Writes one reason to `err` and returns false at the first bad value. `o` may then be partly
// filled, so the caller must drop it.
bool ParseOptions(const CommandLine& cl, const std::string& assets, SolveOptions& o, std::ostream& err) {
    if (cl.positional.size() != 1) {
        err << "tidehop solve: expected one level file\n";
        return false;
    }
    o.level = std::filesystem::absolute(cl.positional[0]).string();
    // A given scene is relative to the current directory, the default one to the assets root.
    o.scene = cl.Get("--scene") ? std::filesystem::absolute(*cl.Get("--scene")).string()
                                : (std::filesystem::path(assets) / "scene.json").string();
    o.jobs = ForkPool::Processors();
    if (auto j = cl.Get("--jobs")) {
        long long v = 0;
        if (!ParseInt(*j, 1, 1024, v)) {
            err << "tidehop solve: --jobs must be a whole number from 1 to 1024, got '" << *j << "'\n";
            return false;
        }
        o.jobs = static_cast<int>(v);
    }
    if (auto s = cl.Get("--seed")) {
        // Parsed as long long because the top seed, 4294967295, does not fit a 32-bit int; the
        // range check makes the cast below lossless.
        long long v = 0;
        if (!ParseInt(*s, 0, 4294967295LL, v)) {
            err << "tidehop solve: --seed must be a whole number from 0 to 4294967295, got '" << *s << "'\n";
            return false;
        }
        o.seed = static_cast<uint32_t>(v);
    }
    o.json = cl.Has("--json");
    return true;
}

// Comma-separated without spaces: {2, 0, 1} gives "2,0,1", an empty list gives "".
std::string Join(const std::vector<int>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
        s += (i ? "," : "") + std::to_string(v[i]);
    }
    return s;
}

/// One route's play in a child: the run report's JSON (without its analytics) and the driver's problem.
std::string PlayInChild(LevelPlaytest& playtest, const RouteEnumerator::Route& r, uint32_t seed) {
    // Each play gets services of its own, kept in memory, so plays running side by side share no
    // saved progress and the analytics passed below start fresh.
    AppServices services(std::nullopt, AppServices::Default::MemoryOnly);
    PlaytestDriver::Settings settings;
    settings.route = r.route;
    // The pin taps and the time limit both come from the prediction, so the play makes the same
    // choices that the prediction counted on.
    settings.pinTapFramesPerUse = r.prediction.pinTapFrames;
    settings.maxSeconds = RouteCheck::PlaySeconds(r.prediction);
    const LevelPlaytest::Outcome outcome = playtest.Play(settings, seed, services.Analytics());
    std::ostringstream report;
    outcome.report.WriteJson(report);
    // The report can only be written out as text here, so it is parsed again to drop the analytics
    // and to nest it under "played".
    nlohmann::json played = nlohmann::json::parse(report.str());
    played.erase("analytics");
    nlohmann::json doc;
    doc["played"] = std::move(played);
    // A level that did not load hides any route problem. An empty string means no problem, which
    // is what RunSolveCommand tests for.
    doc["problem"] = outcome.levelMissing ? "the level manager did not load the level" : outcome.routeProblem;
    return doc.dump();
}

/// A rough length of a route's play, game seconds: a few seconds a jump, half a second a boss point
/// fought. Only the order of plays depends on it.
double ExpectedSeconds(const game::RulesPredictor::Prediction& p) {
    // For example, 10 landings and 20 boss exchanges give 3.0 * 10 + 0.5 * 20 = 40 seconds.
    return 3.0 * static_cast<double>(p.landings.size()) + 0.5 * static_cast<double>(p.bossExchanges);
}

// `route` borrows from the route list in RunSolveCommand, so that list must neither change nor go
// while lines exist.
struct RouteLine {
    const RouteEnumerator::Route* route = nullptr;
    nlohmann::json played;
    std::vector<std::string> disagreements;
};

// Both the played and the predicted half of a line go through here, so they can be compared word
// for word. The loss is added only when it is a string, and a null crowd or coins prints as
// "null".
std::string Outcome(const nlohmann::json& result, const nlohmann::json& loss, const nlohmann::json& crowd,
                    const nlohmann::json& coins) {
    std::string s = result.is_string() ? result.get<std::string>() : "?";
    if (loss.is_string()) {
        s += " (" + loss.get<std::string>() + ")";
    }
    return s + ", crowd " + crowd.dump() + ", coins " + coins.dump();
}

// A line reads like "route 0,2,1 pin zones 3: Pass, crowd 41, coins 120; rules: Pass, crowd 41,
// coins 120", with its disagreements indented below it. Routes without pin zones leave that part
// out.
void PrintText(const std::string& level, const std::vector<RouteLine>& lines, int wins, int losses,
               int disagreeing, std::ostream& out) {
    out << level << ": " << lines.size() << " routes, " << wins << " won, " << losses << " lost, "
        << disagreeing << " disagreeing with the rules\n";
    for (const RouteLine& l : lines) {
        const nlohmann::ordered_json predicted = RouteCheck::ToJson(l.route->prediction);
        out << "  route " << Join(l.route->route);
        if (!l.route->pinZones.empty()) {
            out << " pin zones " << Join(l.route->ZonesFromOne());
        }
        out << ": "
            << Outcome(l.played.value("result", nlohmann::json()), l.played.value("loss", nlohmann::json()),
                       l.played.value("crowd", nlohmann::json()), l.played.value("coins", nlohmann::json()))
            << "; rules: "
            << Outcome(predicted["result"], predicted["loss"], predicted["crowd"], predicted["coins"])
            << "\n";
        for (const std::string& d : l.disagreements) {
            out << "    DISAGREES: " << d << "\n";
        }
    }
}

}  // namespace

// Exit code 2 is settled before any route is played. After that only the number of played wins
// decides: disagreements are reported but do not change the code.
int RunSolveCommand(const CommandLine& cl, std::ostream& out, std::ostream& err) {
    const std::string assets = AssetsRoot(cl.Get("--assets").value_or(""));
    SolveOptions options;
    if (!ParseOptions(cl, assets, options, err)) {
        return 2;
    }
    RegisterAllComponents();
    LevelPlaytest playtest(assets);
    std::vector<std::string> errors;
    if (!playtest.Load(options.scene, options.level, errors)) {
        for (const std::string& e : errors) {
            err << e << "\n";
        }
        return 2;
    }
    // Declared outside the block so that the rules outlive the services they were read under;
    // those are gone before the children set up their own.
    std::optional<game::LevelRules> rules;
    {
        AppServices services(std::nullopt, AppServices::Default::MemoryOnly);
        rules = playtest.ReadRules(errors);
    }
    // A negative start leaves the enumerator no place to begin, so it is refused like unreadable
    // rules.
    if (!rules || rules->start < 0) {
        for (const std::string& e : errors) {
            err << cl.positional[0] << ": " << e << "\n";
        }
        return 2;
    }
    bool truncated = false;
    const std::vector<RouteEnumerator::Route> routes =
        RouteEnumerator::Enumerate(*rules, kRouteLimit, truncated);

    // The longest plays first, so that no worker is left with a long one at the end while the others idle.
    std::vector<size_t> order(routes.size());
    // `order[slot]` is the index of the route played in that slot; `routes` itself stays in
    // enumeration order.
    std::iota(order.begin(), order.end(), size_t{0});
    // Expected lengths of 12, 40 and 40 give the order 1, 2, 0: the stable sort keeps equal routes
    // as enumerated.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return ExpectedSeconds(routes[a].prediction) > ExpectedSeconds(routes[b].prediction);
    });
    std::vector<size_t> failedSlots;
    // Text still buffered at the fork would be copied into each child and could be printed more
    // than once.
    out.flush();
    err.flush();
    // The callback runs in the child, so whatever it changes in `playtest` is lost to the parent;
    // only the returned string comes back.
    const std::vector<std::string> played = ForkPool::Run(
        routes.size(), options.jobs,
        [&](size_t slot) { return PlayInChild(playtest, routes[order[slot]], options.seed); }, failedSlots);
    // Undoes the sort: with the order 1, 2, 0, `played[0]` is the text of route 1.
    std::vector<std::string> texts(routes.size());
    for (size_t slot = 0; slot < order.size(); ++slot) {
        texts[order[slot]] = played[slot];
    }

    std::vector<RouteLine> lines;
    int wins = 0;
    int losses = 0;
    int disagreeing = 0;
    for (size_t i = 0; i < routes.size(); ++i) {
        RouteLine line;
        line.route = &routes[i];
        const nlohmann::json doc = nlohmann::json::parse(texts[i], nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            line.disagreements.push_back("the playtest of this route did not finish");
        } else {
            line.played = doc.value("played", nlohmann::json::object());
            if (const std::string problem = doc.value("problem", ""); !problem.empty()) {
                line.disagreements.push_back("the playtest could not follow the route: " + problem);
            }
            // Compared even when the driver reported a problem, so one route can list several
            // disagreements; it still counts once in `disagreeing`.
            const std::vector<std::string> d = RouteCheck::Disagreements(line.played, routes[i].prediction);
            line.disagreements.insert(line.disagreements.end(), d.begin(), d.end());
        }
        const std::string result = line.played.value("result", "");
        // A result other than "Pass" or "Over" counts as neither, so wins and losses may add up to
        // less than the number of routes.
        wins += result == "Pass" ? 1 : 0;
        losses += result == "Over" ? 1 : 0;
        disagreeing += line.disagreements.empty() ? 0 : 1;
        lines.push_back(std::move(line));
    }

    if (options.json) {
        // An ordered_json keeps keys in the order they are added here; a plain json would sort
        // them by name.
        nlohmann::ordered_json doc;
        doc["level"] = cl.positional[0];
        doc["routes_total"] = routes.size();
        doc["wins"] = wins;
        doc["losses"] = losses;
        doc["disagreeing"] = disagreeing;
        doc["truncated"] = truncated;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const RouteLine& l : lines) {
            nlohmann::ordered_json entry;
            entry["route"] = l.route->route;
            entry["pin_zones"] = l.route->ZonesFromOne();
            entry["pin_tap_frames"] = l.route->prediction.pinTapFrames;
            entry["played"] = l.played;
            entry["predicted"] = RouteCheck::ToJson(l.route->prediction);
            entry["disagreements"] = l.disagreements;
            list.push_back(std::move(entry));
        }
        doc["routes"] = std::move(list);
        out << doc.dump() << "\n";
    } else {
        PrintText(cl.positional[0], lines, wins, losses, disagreeing, out);
        if (truncated) {
            out << "  (only the first " << kRouteLimit << " routes were played)\n";
        }
    }
    // Checked after the report is out, and told on `err`, so the JSON on `out` stays a single
    // object. With a truncated list this speaks only for the routes that were played.
    if (wins == 0) {
        err << "tidehop solve: no route wins " << cl.positional[0] << "\n";
        return 1;
    }
    return 0;
}

}  // namespace app
