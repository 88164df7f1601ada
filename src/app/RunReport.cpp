/*
 * Writes a finished run either as one line of JSON or as a short text. Both forms only read the
 * report's fields. The JSON object keeps keys in the order they are assigned, so moving a
 * statement changes the output text. RouteCheck reads several of these keys by name.
 */
#include "app/RunReport.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include <nlohmann/json.hpp>

namespace app {

void RunReport::WriteJson(std::ostream& out) const {
    nlohmann::ordered_json doc;
    doc["result"] = result;
    doc["loss"] = loss.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(loss);
    // Game time adds up 1/60 s steps; six decimals keep the figure readable and still exact to the frame.
    doc["seconds"] = std::round(seconds * 1.0e6) / 1.0e6;
    doc["frames"] = frames;
    doc["start_crowd"] = startCrowd;
    doc["crowd"] = crowd;
    // Created as an array so that a run without landings writes [] and not null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Landing& l : landings) {
        nlohmann::ordered_json entry;
        entry["platform"] = l.platform;
        entry["crowd"] = l.crowd;
        entry["released"] = l.released;
        list.push_back(std::move(entry));
    }
    doc["landings"] = std::move(list);
    doc["boss_hp"] = bossHp ? nlohmann::ordered_json(*bossHp) : nlohmann::ordered_json(nullptr);
    doc["pin_bonus"] = pinBonus;
    doc["coins"] = coins;
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    for (const std::string& line : analytics) {
        // The analytics service writes valid JSON lines; a line that is not (it never should be) is kept
        // as text rather than lost.
        nlohmann::ordered_json event = nlohmann::ordered_json::parse(line, nullptr, false);
        // With exceptions turned off, parse marks bad input as discarded instead of throwing, and
        // the raw line is then stored as a JSON string.
        events.push_back(event.is_discarded() ? nlohmann::ordered_json(line) : std::move(event));
    }
    doc["analytics"] = std::move(events);
    out << doc.dump() << "\n";
}

void RunReport::WriteSummary(std::ostream& out) const {
    // A separate stream holds the two-decimal format, which would otherwise stay set on the
    // caller's `out` and change how later numbers print.
    std::ostringstream time;
    time << std::fixed << std::setprecision(2) << seconds;
    out << "result: " << result << (loss.empty() ? "" : " (" + loss + ")") << " after " << time.str()
        << " game seconds (" << frames << " frames)\n";
    out << "crowd: " << startCrowd << " at the start, " << crowd << " at the end\n";
    for (size_t i = 0; i < landings.size(); ++i) {
        const Landing& l = landings[i];
        out << "  " << i + 1 << ". " << l.platform << ": ";
        if (l.released) {
            out << "released " << l.crowd << "\n";
        } else {
            out << "kept the crowd (" << l.crowd << " at the end)\n";
        }
    }
    out << "boss hp: ";
    // An empty value means the level has no boss, which differs from a boss whose health is 0.
    if (bossHp) {
        out << *bossHp;
    } else {
        out << "no boss";
    }
    out << "; coins gained: " << coins << "\n";
}

}  // namespace app
