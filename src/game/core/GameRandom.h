#pragma once

#include <cstdint>
#include <random>

namespace game {

/// The game's one source of random draws. Every random choice of the game logic draws from `Engine()`,
/// in the fixed order the frame calls it, so a run with the same inputs and seed replays exactly.
/// The generator starts from `kDefaultSeed` at program start; `Seed` restarts the sequence (tests and
/// the playtest driver call it before a scene runs). Main thread only; never instantiated.
class GameRandom {
public:
    GameRandom() = delete;

    static constexpr uint32_t kDefaultSeed = 5489u;

    /// The shared generator. Draws through standard distributions or directly.
    static std::mt19937& Engine();
    /// Restarts the sequence from `seed`.
    static void Seed(uint32_t seed);
};

}  // namespace game
