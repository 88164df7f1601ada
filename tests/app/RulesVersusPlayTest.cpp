#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RulesLevels.h"
#include "app/App.h"
#include "app/AppServices.h"
#include "app/ForkPool.h"
#include "app/LevelPlaytest.h"
#include "app/RouteCheck.h"
#include "app/RouteEnumerator.h"
#include "engine/platform/Log.h"
#include "support/TempDir.h"

namespace app::testing {
namespace {

const std::string kAssets = TIDEHOP_TEST_ASSETS_DIR;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

/// Worker processes: what ctest leaves this test (`TIDEHOP_TEST_JOBS`, default 2).
int TestJobs() {
    const char* text = std::getenv("TIDEHOP_TEST_JOBS");
    const int jobs = text ? std::atoi(text) : 0;
    return jobs >= 1 && jobs <= 64 ? jobs : 2;
}

/// One route of one generated level, with what the rules say of it.
struct Play {
    std::string level;
    RouteEnumerator::Route route;
};

/// Every route of `level` (each platform that holds the crowd, each neighbour a player can aim at), by
/// the rules.
std::vector<Play> RoutesOf(const std::string& level) {
    std::vector<Play> plays;
    LevelPlaytest playtest(kAssets);
    std::vector<std::string> errors;
    EXPECT_TRUE(playtest.Load(kAssets + "/scene.json", level, errors)) << (errors.empty() ? "" : errors[0]);
    if (!errors.empty()) {
        return plays;
    }
    std::optional<game::LevelRules> rules;
    {
        AppServices services(std::nullopt, AppServices::Default::MemoryOnly);
        rules = playtest.ReadRules(errors);
    }
    EXPECT_TRUE(rules && rules->start >= 0 && errors.empty()) << level << (errors.empty() ? "" : errors[0]);
    if (!rules || rules->start < 0) {
        return plays;
    }
    bool truncated = false;
    for (RouteEnumerator::Route& r : RouteEnumerator::Enumerate(*rules, 20000, truncated)) {
        plays.push_back({level, std::move(r)});
    }
    EXPECT_FALSE(truncated);
    return plays;
}

/// Plays one route in this (forked) process through the driver `run` and `solve` use; the run report's
/// JSON, or the reason it could not be played.
std::string PlayRoute(const Play& p) {
    LevelPlaytest playtest(kAssets);
    std::vector<std::string> errors;
    if (!playtest.Load(kAssets + "/scene.json", p.level, errors)) {
        return nlohmann::json{{"problem", errors.empty() ? "load" : errors[0]}}.dump();
    }
    AppServices services(std::nullopt, AppServices::Default::MemoryOnly);
    PlaytestDriver::Settings settings;
    settings.route = p.route.route;
    settings.pinTapFramesPerUse = p.route.prediction.pinTapFrames;
    settings.maxSeconds = RouteCheck::PlaySeconds(p.route.prediction);
    const LevelPlaytest::Outcome outcome = playtest.Play(settings, 1, services.Analytics());
    std::ostringstream report;
    outcome.report.WriteJson(report);
    nlohmann::json played = nlohmann::json::parse(report.str());
    played.erase("analytics");
    return nlohmann::json{{"played", played}, {"problem", outcome.routeProblem}}.dump();
}

class RulesVersusPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllComponents();
        // First-form levels warn each time a play loads them; that is the loader's own test.
        th::Log::SetStderrEnabled(false);
    }
    void TearDown() override { th::Log::SetStderrEnabled(true); }

    std::string Write(const RulesLevels::Layout& layout, const std::string& name) {
        const std::string path = (dir_ / (name + (layout.firstForm ? "-first.json" : ".json"))).string();
        RulesLevels(kAssets).Write(layout, path);
        return path;
    }

    /// Plays every route, `TestJobs()` at a time, and expects each play to end as the rules predict.
    void ExpectEveryRouteAsTheRulesSay(const std::vector<Play>& plays) {
        std::vector<size_t> failed;
        const std::vector<std::string> texts = ForkPool::Run(
            plays.size(), TestJobs(), [&](size_t i) { return PlayRoute(plays[i]); }, failed);
        EXPECT_TRUE(failed.empty()) << failed.size() << " plays did not finish";
        int disagreeing = 0;
        for (size_t i = 0; i < plays.size(); ++i) {
            const Play& p = plays[i];
            const game::RulesPredictor::Prediction& predicted = p.route.prediction;
            std::string route;
            for (int r : p.route.route) {
                route += (route.empty() ? "" : ",") + std::to_string(r);
            }
            SCOPED_TRACE(p.level + " route " + route);
            EXPECT_NE(predicted.result, game::RulesPredictor::Result::None) << "every route is decided";
            const nlohmann::json doc = nlohmann::json::parse(texts[i], nullptr, false);
            if (!doc.is_object()) {
                ADD_FAILURE() << "the play did not finish";
                ++disagreeing;
                continue;
            }
            std::vector<std::string> d =
                RouteCheck::Disagreements(doc.value("played", nlohmann::json()), predicted);
            if (const std::string problem = doc.value("problem", ""); !problem.empty()) {
                d.insert(d.begin(), "the driver could not follow the route: " + problem);
            }
            if (!d.empty() && ++disagreeing <= 20) {
                std::string all;
                for (const std::string& line : d) {
                    all += "\n  " + line;
                }
                ADD_FAILURE() << "disagrees with the rules:" << all;
            }
        }
        EXPECT_EQ(disagreeing, 0) << "of " << plays.size() << " routes";
        ::testing::Test::RecordProperty("routes", static_cast<int>(plays.size()));
    }

    th::test::TempDir dir_;
};

using Stop = RulesLevels::Stop;

TEST_F(RulesVersusPlayTest, EveryRouteOfAFourByFourGridLandsWhereItAims) {
    // Neighbours' windows overlap along each row, so from a corner the far corner can only be aimed at
    // past the nearer platform's window.
    std::vector<Play> plays = RoutesOf(Write(RulesLevels::Grid(4, 4, 3.5f, 5), "grid"));
    ASSERT_EQ(plays.size(), 256u);
    if (kSanitized) {
        // The sanitizer pass plays every sixth route (43, a spread over every row's choices).
        std::vector<Play> some;
        for (size_t k = 0; k < plays.size(); k += 6) {
            some.push_back(plays[k]);
        }
        plays = std::move(some);
    }
    ExpectEveryRouteAsTheRulesSay(plays);
}

TEST_F(RulesVersusPlayTest, GeneratedLevelsInBothFormsPlayAsTheRulesSay) {
    struct Case {
        const char* name;
        int crowd;  ///< of the first-form carrier; a composed one has 10
        std::vector<std::vector<Stop>> rows;
        int bossHp;
        int largest;  ///< the largest crowd any of its routes grows
        std::vector<std::array<float, 3>> bystanders = {};
    };
    // clang-format off
    // Ladders of two rows of two: each case's four routes cross gates, clashes and capacities.
    const std::vector<Case> cases = {
        {"one soldier, one point", 10, {{{10, "Sub", 9}, {10, "Sub", 8}}, {{10}, {10, "", 0, 1}}}, 1, 10},
        {"ties with the boss", 10, {{{30, "Add", 10}, {30, "Multiply", 2}}, {{30}, {30, "Sub", 1}}}, 20, 20},
        {"clash arithmetic", 10, {{{10, "", 0, 9}, {10, "", 0, 10}}, {{10, "Add", 5}, {10, "", 0, 3}}}, 5, 10},
        {"the fight allowance", 10, {{{10, "Add", 5, 8}, {10, "Add", 20, 8}}, {{10}, {20, "Add", 3}}}, 6, 30},
        {"exactly full and one more", 10, {{{10}, {9}}, {{12, "Add", 2}, {11, "Add", 2}}}, 12, 12},
        {"a gate to nobody", 10, {{{10, "Sub", 10}, {10, "Multiply", 0}}, {{10, "Add", 3}, {10}}}, 2, 10},
        {"survivors above capacity", 10, {{{10, "Add", 2, 1}, {12, "Add", 2, 1}}, {{20}, {20, "", 0, 5}}}, 3, 12},
        {"a first-form crowd of one", 1, {{{10, "Add", 1}, {10}}, {{10, "Multiply", 3}, {10, "", 0, 1}}}, 2, 10},
        {"a thousand-point boss", 10, {{{30, "Add", 20}, {30}}, {{30}, {30, "", 0, 4}}}, 1000, 30},
        {"a hundred", 10, {{{100, "Multiply", 10}, {99, "Multiply", 10}}, {{100, "Sub", 50}, {100, "", 0, 60}}},
         100, 100},
        // Platforms under the arcs from Start to the first row and from the first row on: below them, in
        // the carrier's way (it passes through their tops) and nearly as high as an arc's top.
        {"platforms under the arc", 10, {{{10, "Add", 2}, {10, "Sub", 2}}, {{20}, {20, "", 0, 2}}}, 4, 12,
         {{-1.75f, 1.0f, 4.0f}, {1.75f, 2.6f, 4.0f}, {0.0f, 3.0f, 4.0f}, {-3.5f, 3.6f, 12.0f}}},
        {"three hundred against three hundred", 10,
         {{{300, "Multiply", 30}, {300, "Multiply", 29}}, {{300, "Add", 1}, {300}}}, 300, 301},
        {"a thousand against a thousand", 10,
         {{{1000, "Multiply", 100}, {1000, "Multiply", 50}}, {{1000}, {1000, "Add", 500}}}, 1000, 1000},
        {"past the crowd limit", 10,
         {{{1000, "Multiply", 200}, {1000, "Add", 1000}}, {{1000, "Sub", 999}, {1000, "", 0, 999}}}, 1, 1000},
    };
    // clang-format on
    // Every case is played (crowds to 1,000); the sanitizer pass, about twenty times slower, plays
    // those whose crowds stay within 12. `TIDEHOP_RULES_LARGEST` sets that bound by hand.
    int largest = kSanitized ? 12 : 1000000;
    if (const char* text = std::getenv("TIDEHOP_RULES_LARGEST")) {
        largest = std::atoi(text);
    }
    std::vector<Play> plays;
    int levels = 0;
    for (const Case& c : cases) {
        if (c.largest > largest) {
            continue;
        }
        for (bool firstForm : {false, true}) {
            RulesLevels::Layout layout;
            layout.firstForm = firstForm;
            layout.crowd = firstForm ? c.crowd : 10;
            layout.rows = c.rows;
            layout.bossHp = c.bossHp;
            layout.bystanders = c.bystanders;
            std::string name = c.name;
            std::replace(name.begin(), name.end(), ' ', '-');
            std::vector<Play> more = RoutesOf(Write(layout, name));
            EXPECT_FALSE(more.empty()) << c.name;
            plays.insert(plays.end(), more.begin(), more.end());
            ++levels;
        }
    }
    ::testing::Test::RecordProperty("levels", levels);
    ExpectEveryRouteAsTheRulesSay(plays);
}

}  // namespace
}  // namespace app::testing
