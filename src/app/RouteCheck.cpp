/*
 * Writes a rules prediction as JSON in the run report's keys, and lists where a played report
 * departs from it. Disagreements first passes the prediction through ToJson, so both sides are
 * compared as JSON values under the same names; a key renamed in one place has to be renamed in
 * the other. Nothing is kept between calls. The played value must be a JSON object, since reading
 * a key from another kind of value throws.
 */
#include "app/RouteCheck.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

using game::RulesPredictor;

// Strings are returned bare, because dump would put them in quotes; a null comes out as the word
// null.
std::string Text(const nlohmann::json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

}  // namespace

// Ten landings and 400 boss exchanges give 120 + 40 + 200 = 360 seconds. Three landings without a
// boss need 132, so the floor of 300 applies. A negative exchange count is taken as 0 and cannot
// shorten the time.
double RouteCheck::PlaySeconds(const RulesPredictor::Prediction& p) {
    const double needed = 120.0 + 4.0 * static_cast<double>(p.landings.size()) +
                          0.5 * static_cast<double>(std::max<int64_t>(p.bossExchanges, 0));
    return std::max(300.0, needed);
}

nlohmann::ordered_json RouteCheck::ToJson(const RulesPredictor::Prediction& p) {
    nlohmann::ordered_json doc;
    doc["result"] = RulesPredictor::ResultName(p.result);
    // Null stands for no loss, as in the run report, where an empty loss is also written as null.
    doc["loss"] = p.loss == RulesPredictor::Loss::None
                      ? nlohmann::ordered_json(nullptr)
                      : nlohmann::ordered_json(RulesPredictor::LossName(p.loss));
    doc["crowd"] = p.crowd;
    nlohmann::ordered_json landings = nlohmann::ordered_json::array();
    for (const RulesPredictor::Landing& l : p.landings) {
        landings.push_back({{"platform", l.platform}, {"crowd", l.crowd}, {"released", l.released}});
    }
    doc["landings"] = std::move(landings);
    doc["boss_hp"] = p.bossHp ? nlohmann::ordered_json(*p.bossHp) : nlohmann::ordered_json(nullptr);
    doc["pin_bonus"] = p.pinBonus;
    doc["coins"] = p.coins;
    return doc;
}

std::vector<std::string> RouteCheck::Disagreements(const nlohmann::json& played,
                                                   const RulesPredictor::Prediction& p) {
    std::vector<std::string> out;
    // Adds a line when the values differ. Numbers compare by value, so an integer 5 equals a float
    // 5.0.
    const auto differ = [&](const std::string& what, const nlohmann::json& sim, const nlohmann::json& rules) {
        if (sim != rules) {
            out.push_back(what + ": played " + Text(sim) + ", the rules say " + Text(rules));
        }
    };
    const nlohmann::ordered_json expected = ToJson(p);
    // A key absent from the report reads as null, so it shows up as a difference unless the
    // prediction is null too.
    differ("result", played.value("result", nlohmann::json()), expected["result"]);
    differ("loss", played.value("loss", nlohmann::json()), expected["loss"]);

    const nlohmann::json landings = played.value("landings", nlohmann::json::array());
    const nlohmann::ordered_json& predictedLandings = expected["landings"];
    if (landings.size() != predictedLandings.size()) {
        out.push_back("landings: played " + std::to_string(landings.size()) + ", the rules say " +
                      std::to_string(predictedLandings.size()));
    }
    // The loop covers the landings both sides have. With three played and five predicted, the
    // count gets one line and the first three are still compared.
    for (size_t i = 0; i < std::min(landings.size(), predictedLandings.size()); ++i) {
        const std::string at = "landing " + std::to_string(i + 1);
        const nlohmann::json& sim = landings[i];
        const nlohmann::ordered_json& rules = predictedLandings[i];
        differ(at + " platform", sim.value("platform", nlohmann::json()), rules["platform"]);
        differ(at + " (" + Text(rules["platform"]) + ") released", sim.value("released", nlohmann::json()),
               rules["released"]);
        // A crowd that was not released carries its count from the end of the run, which is no
        // release count, so the two are compared when both sides released it.
        if (rules["released"] == true && sim.value("released", false)) {
            differ(at + " (" + Text(rules["platform"]) + ") crowd", sim.value("crowd", nlohmann::json()),
                   rules["crowd"]);
        }
    }
    differ("pin bonus", played.value("pin_bonus", nlohmann::json::array()), expected["pin_bonus"]);
    differ("coins", played.value("coins", nlohmann::json()), expected["coins"]);
    // A crowd that sank or lost a clash is in the water: its count at the end means nothing.
    const bool decidedByBoss =
        p.result == RulesPredictor::Result::Pass || p.loss == RulesPredictor::Loss::BossWon;
    if (decidedByBoss) {
        differ("crowd left", played.value("crowd", nlohmann::json()), expected["crowd"]);
        const nlohmann::json simHp = played.value("boss_hp", nlohmann::json());
        const nlohmann::json& rulesHp = expected["boss_hp"];
        // A beaten boss may end below 0 (a fraction of a point); both count as beaten.
        const bool bothBeaten = simHp.is_number() && rulesHp.is_number() && simHp.get<double>() <= 0.0 &&
                                rulesHp.get<double>() <= 0.0;
        // Health within 0.001 counts as equal: 12.5 and 12.5004 agree, 12.5 and 12.502 do not. If
        // either side is null, differ decides: two nulls agree, and a null against a number is
        // listed.
        if (!bothBeaten && !(simHp.is_number() && rulesHp.is_number() &&
                             std::abs(simHp.get<double>() - rulesHp.get<double>()) < 1e-3)) {
            differ("boss hp", simHp, rulesHp);
        }
    }
    return out;
}

}  // namespace app
