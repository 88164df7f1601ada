#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/PlaytestDriver.h"
#include "app/RunReport.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/TemplateRef.h"
#include "game/core/LevelRules.h"

namespace th {
class JsonLinesAnalytics;
}

namespace app {

/// One level made ready for headless play: its scene (see `LevelScene`) loaded once, then played as
/// often as asked, each play in a scene of its own from a fresh game state.
///
/// While it lives it is the default template library and sets the animators' assets root; the
/// program's components must be registered first. Plays run one after another on the calling thread:
/// the game keeps its state (game state, saved data, random engine, log) in process-wide statics.
class LevelPlaytest {
public:
    explicit LevelPlaytest(const std::string& assetsRoot);
    ~LevelPlaytest();
    LevelPlaytest(const LevelPlaytest&) = delete;
    LevelPlaytest& operator=(const LevelPlaytest&) = delete;

    /// Loads the physics layers, the level and the scene (absolute paths). False with every problem, each
    /// as "file: /json/path: what is wrong", appended to `errors`.
    bool Load(const std::string& sceneFile, const std::string& levelFile, std::vector<std::string>& errors);

    struct Outcome {
        RunReport report;
        std::string routeProblem;   ///< see `PlaytestDriver::RouteProblem`
        bool levelMissing = false;  ///< the level manager refused the level
        /// The game's warnings and errors during the play, each "error: " or "warning: " and the text.
        std::vector<std::string> log;
    };
    /// Plays once with random draws from `seed`; the game's debug lines are dropped.
    Outcome Play(const PlaytestDriver::Settings& settings, uint32_t seed,
                 const th::JsonLinesAnalytics& analytics);

    /// The level's rules, read from a scene made and run for one frame (the level manager has then
    /// loaded the level and its components are created). Empty when there is no level to read; the
    /// reasons are appended to `problems`, as are problems of a level that was read.
    std::optional<game::LevelRules> ReadRules(std::vector<std::string>& problems);

private:
    th::TemplateLibrary library_;
    th::TemplateRef scene_;
};

}  // namespace app
