#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/encounters/MultipleType.h"

namespace th {
class Node;
}

namespace game {

class MultipleUI;

/// What decides a level by the rules, read once from a loaded level: its platforms with their
/// neighbours, capacities and contents, the starting crowd, the boss's health, the bonus pin triggers
/// and the pin meter. Plain data: `RulesPredictor` plays routes on it without a scene.
struct LevelRules {
    struct Gate {
        MultipleType type = MultipleType::Add;
        int32_t value = 0;
    };
    struct Platform {
        std::string name;  ///< the platform node's name
        bool isBoss = false;
        int32_t maxVolume = 0;        ///< capacity of an ordinary platform
        std::vector<int> neighbours;  ///< indices into `platforms`, in the designer's order; -1: missing
        std::optional<Gate> gate;
        bool hasEnemyGroup = false;
        int32_t enemies = 0;       ///< the group's size at creation
        int32_t diamondCoins = 0;  ///< coins its diamond pays in all
        glm::vec3 position{0.0f};  ///< world position at load, where jumps start and end
        float radis = 0.0f;        ///< radius as a jump target: the width of the windows toward it
    };
    /// The horizontal footprint of a bonus pin trigger, world units.
    struct PinTrigger {
        glm::vec2 min{0.0f};  ///< (x, z)
        glm::vec2 max{0.0f};
    };
    /// The pin meter as it stands at load: where the pin is, its step per frame, its ends, the zone
    /// boundaries (entries 1 to 3 are used) and each zone's bonus.
    struct PinMeter {
        float x = 0.0f;
        float speed = 4.0f;
        float minX = -210.0f;
        float maxX = 210.0f;
        std::vector<int32_t> marks;
        std::array<int32_t, 4> bonus{};
    };

    std::vector<Platform> platforms;  ///< in hierarchy order
    int start = -1;                   ///< the platform the carrier stands on, or -1
    int32_t startCrowd = 0;
    std::optional<float> bossHp;  ///< health of the boss on the boss platform
    std::vector<PinTrigger> pinTriggers;
    std::optional<PinMeter> pinMeter;  ///< absent when the scene has no meter

    /// Reads the level below `levelRoot` after its components were created (soldiers adopted, enemy
    /// groups counted, meters filled). `meter` is the scene's pin meter, or null. Problems that make a
    /// route unpredictable (no carrier, no platform under it) are appended to `problems`.
    static LevelRules Read(const th::Node& levelRoot, const MultipleUI* meter,
                           std::vector<std::string>& problems);

    /// Index of the platform named `name`, or -1.
    int Find(const std::string& name) const;
    /// The angle windows platform `from` builds toward its neighbours on landing, in their order
    /// (platforms move only up and down, so the positions at load give the same windows).
    std::vector<glm::vec2> Windows(int from) const;
    /// True when some aim heading on platform `from` selects its neighbour number `choice`: later
    /// neighbours' windows do not cover all of its window.
    bool CanAim(int from, int choice) const;
    /// True when the ground track of a jump from platform `from` to platform `to` (a straight segment
    /// between their positions, seen from above) passes over `trigger`.
    bool JumpCrosses(int from, int to, const PinTrigger& trigger) const;
};

}  // namespace game
