#pragma once

#include <cstdint>

namespace game {

/// The one global state of the running level. Pass and Over last until the game loop's next frame step,
/// which reacts to them once and sets None. The setters never look at the state they replace.
class GameState {
public:
    enum class StatrList : int32_t { None = 0, Start = 1, Pass = 2, Over = 3, Pause = 4, Loading = 5 };
    /// Why the last level was lost, for the fail page.
    enum class LossReason : int32_t {
        Sunk = 0,         ///< the carrier went under water
        Outnumbered = 1,  ///< an enemy group was at least as large as the crowd
        BossWon = 2,      ///< the crowd was used up on the boss
    };

    static StatrList CurrentState() { return current_; }
    static void SetCurrentState(StatrList s) { current_ = s; }

    static void GameNone() { current_ = StatrList::None; }
    static void GameStart() { current_ = StatrList::Start; }
    static void GamePass() { current_ = StatrList::Pass; }
    /// The level is lost by sinking: the carrier under water is the one loss with no encounter to name.
    static void GameOver() { GameOver(LossReason::Sunk); }
    static void GameOver(LossReason reason) {
        current_ = StatrList::Over;
        lossReason_ = reason;
    }
    /// The reason given by the last `GameOver` (Sunk before any).
    static LossReason LastLossReason() { return lossReason_; }
    static void GamePause() { current_ = StatrList::Pause; }
    static void GameLoading() { current_ = StatrList::Loading; }

    static bool IsStateNone() { return current_ == StatrList::None; }
    static bool IsStateStart() { return current_ == StatrList::Start; }
    static bool IsStatePass() { return current_ == StatrList::Pass; }
    static bool IsStateOver() { return current_ == StatrList::Over; }
    static bool IsStatePause() { return current_ == StatrList::Pause; }
    static bool IsStateLoading() { return current_ == StatrList::Loading; }

private:
    static inline StatrList current_ = StatrList::None;
    static inline LossReason lossReason_ = LossReason::Sunk;
};

}  // namespace game
