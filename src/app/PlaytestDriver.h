#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/RunReport.h"
#include "engine/core/Ref.h"
#include "engine/input/ScriptedInput.h"

namespace th {
class JsonLinesAnalytics;
class Scene;
}  // namespace th

namespace game {
class BasePlatform;
class Boss;
class MultipleUI;
class Player;
}  // namespace game

namespace app {

/// Plays one level of a running scene through the pointer, as a finger would, and records what happens.
///
/// The driver owns the scene's input while it lives. Frame by frame it:
/// 1. taps the middle of the screen (the guide page) every 10 frames until the game state is `Start`;
/// 2. on each platform, once the player may operate, aims at the next route entry (an index into that
///    platform's neighbour list), at the middle of the widest part of its angle window that no later
///    neighbour's window covers (selection takes the later one there): it presses at the middle of the
///    screen, drags 100 pixels over 4 frames in the direction whose arrow heading is the window's middle, and
///    releases on the next frame;
/// 3. taps anywhere `pinTapFrames` frames after the bonus pin meter starts sweeping, and records the
///    soldiers each use of the meter added;
/// 4. records why a lost level was lost, at the moment the game state turns `Over`: "sunk" when the
///    carrier is under the water line, "the boss won" on the boss platform, "outnumbered" otherwise (a
///    clash on a platform that still floats);
/// 5. ends the run at the level's result (once diamonds picked up have paid, within 5 s) (`Pass` or `Over`,
/// seen in the game state or in a level-finished
///    event written after the driver was made), with `None` once the route is used up and `resultWaitSeconds`
///    of game time pass without a result (not counting time in which a boss fight is going on), or with
///    `None` when the scene's game time since `Run` began, or the frames run at 1/60 s, reach `maxSeconds`.
/// Every frame lasts exactly 1/60 s, so the same scene, route and random seed give the same run.
class PlaytestDriver {
public:
    struct Settings {
        std::vector<int> route;           ///< neighbour index chosen on each platform, in order
        double maxSeconds = 300.0;        ///< game seconds, > 0
        double resultWaitSeconds = 30.0;  ///< game seconds after the route is used up
        /// Game seconds the finger stays off the screen after the start tap before the first aim, so
        /// that the tutorial's demonstration (which runs only while the player is idle) can be watched.
        double idleBeforeFirstAim = 0.0;
        /// Frames after the bonus pin meter appears at which the finger taps to stop its pin, >= 0.
        int pinTapFrames = 30;
        /// Per use of the meter, in order: frames after it appears before the tap, >= 0; uses beyond the
        /// list wait `pinTapFrames`.
        std::vector<int> pinTapFramesPerUse;
        /// Called after every frame with the scene and the number of frames run; for probes and tools
        /// that watch a run. May be empty.
        std::function<void(th::Scene&, long long frame)> afterFrame;
    };

    PlaytestDriver(th::Scene& scene, const th::JsonLinesAnalytics& analytics, Settings settings);
    ~PlaytestDriver();
    PlaytestDriver(const PlaytestDriver&) = delete;
    PlaytestDriver& operator=(const PlaytestDriver&) = delete;

    /// Runs frames until the run ends and returns what happened.
    RunReport Run();
    /// Empty, or why the route could not be followed (an index past a platform's neighbour list); the
    /// run then stops at that platform.
    const std::string& RouteProblem() const { return routeProblem_; }
    /// True when the scene's first frame ended without a player's carrier in it: the level manager
    /// refused the level (its log says why) and nothing was played.
    bool LevelMissing() const { return levelMissing_; }

    /// The drag, in screen pixels, whose arrow heading is `angleDegrees` (the heading of a drag (dx, dy)
    /// is atan2(-dx, -dy)); `length` pixels long.
    static glm::vec2 DragFor(float angleDegrees, float length);

private:
    enum class Phase { Tapping, Ready, Dragging, Jumping, Finished };

    void PrepareInput();
    /// Taps the bonus pin meter `pinTapFrames` after it appears, and records what each use won.
    void WatchPinMeter();
    void Observe();
    /// Why the level was just lost, judged from where the carrier is.
    std::string LossReason();
    int PinTapFrames() const;
    /// True while the gems of a picked-up diamond fly to the counter (and have not all paid yet).
    bool DiamondsInFlight();
    bool Ended();
    void BeginAim(game::Player& player);
    game::Player* FindPlayer();
    int CrowdSize();

    th::Scene& scene_;
    const th::JsonLinesAnalytics& analytics_;
    Settings settings_;
    th::ScriptedInput input_;
    RunReport report_;
    Phase phase_ = Phase::Tapping;
    long long frame_ = 0;
    int tapCooldown_ = 0;
    size_t routeIndex_ = 0;
    int dragStep_ = 0;
    glm::vec2 pressAt_{0.0f};
    glm::vec2 drag_{0.0f};
    double startTime_ = -1.0;
    double runStartTime_ = 0.0;  ///< the scene's game time when `Run` began
    double routeDoneTime_ = -1.0;
    size_t analyticsSeen_ = 0;
    long long resultFrame_ = -1;
    th::Ref<game::Player> player_;
    th::Ref<game::BasePlatform> lastPlatform_;
    th::Ref<game::Boss> boss_;
    bool sawBoss_ = false;
    int32_t coinsAtStart_ = 0;
    std::string routeProblem_;
    bool levelMissing_ = false;
    th::Ref<game::MultipleUI> meter_;
    bool meterSearched_ = false;
    long long meterSeenFrame_ = -1;  ///< frame at which the meter in use appeared; -1 while none is
    int crowdBeforePin_ = 0;
    size_t pinUses_ = 0;
};

}  // namespace app
