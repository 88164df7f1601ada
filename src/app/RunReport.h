#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace app {

/// What one headless playtest of a level produced, and its two written forms.
///
/// The JSON form is one object, keys always in the same order, numbers written so that the same run
/// gives the same text byte for byte (the determinism check compares it):
///   {"result": "Pass" | "Over" | "None", "loss" (text or null), "seconds", "frames", "start_crowd", "crowd",
///    "landings": [{"platform", "crowd", "released"}], "boss_hp" (number or null), "coins",
///    "analytics": [the events as the analytics service wrote them, each line parsed into an object]}
class RunReport {
public:
    /// One landing of the carrier, in the order they happened.
    struct Landing {
        std::string platform;  ///< the platform node's name
        int crowd = 0;         ///< crowd size when the platform released it, or at the end of the run
        bool released = false;
    };

    std::string result = "None";  ///< "Pass", "Over" or "None"
    /// Why an `Over` was lost: "sunk", "outnumbered" or "the boss won"; empty otherwise.
    std::string loss;
    double seconds = 0.0;  ///< game seconds from the start tap to the result (or to the end)
    long long frames = 0;  ///< frames run in all, from the scene's first
    int startCrowd = 0;    ///< soldiers in the crowd at the start tap
    int crowd = 0;         ///< soldiers in the crowd at the end
    std::vector<Landing> landings;
    std::optional<float> bossHp;         ///< the boss's health left; empty when the level has none
    std::vector<int> pinBonus;           ///< soldiers won on the bonus pin meter, one entry per use
    int coins = 0;                       ///< coins gained during the run
    std::vector<std::string> analytics;  ///< JSON lines, as written

    /// The JSON object on one line, followed by a newline.
    void WriteJson(std::ostream& out) const;
    /// A few lines for a person: the result, the route's landings and the numbers.
    void WriteSummary(std::ostream& out) const;
};

}  // namespace app
