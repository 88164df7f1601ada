/*
 * Holds one generator, built on first use; reseeding happens in place, so references from Engine
 * stay valid.
 */
#include "game/core/GameRandom.h"

namespace game {
namespace {

std::mt19937& Generator() {
    static std::mt19937 generator{GameRandom::kDefaultSeed};
    return generator;
}

}  // namespace

std::mt19937& GameRandom::Engine() {
    return Generator();
}

void GameRandom::Seed(uint32_t seed) {
    Generator().seed(seed);
}

}  // namespace game
