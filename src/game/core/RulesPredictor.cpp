#include "game/core/RulesPredictor.h"

#include <algorithm>
#include <cstdlib>

#include "game/core/Data.h"
#include "game/encounters/Int32Math.h"

namespace game {
namespace {

bool Visited(const std::vector<int>& path, int platform) {
    return std::find(path.begin(), path.end(), platform) != path.end();
}

}  // namespace

int32_t RulesPredictor::CrowdAfterGate(int32_t crowd, const LevelRules::Gate& gate) {
    int32_t total = 0;
    switch (gate.type) {
        case MultipleType::Add:
            total = WrapInt32(int64_t{crowd} + gate.value);
            break;
        case MultipleType::Sub:
            total = gate.value > crowd ? 0 : WrapInt32(int64_t{crowd} - gate.value);
            break;
        case MultipleType::Multiply:
            total = WrapInt32(int64_t{crowd} * gate.value);
            break;
    }
    // The gate keeps its result within the crowd's bounds.
    total = std::clamp(total, int32_t{0}, Data::CROWD_LIMIT);
    // The troop reaches the total by killing or creating the difference, itself a 32-bit value: a kill
    // count that wraps negative kills nobody, and it never kills more than the crowd.
    if (total < crowd) {
        const int32_t kill = WrapInt32(int64_t{crowd} - total);
        return kill <= 0 ? crowd : crowd - std::min(kill, crowd);
    }
    return total;
}

int64_t RulesPredictor::BossHits(float hp) {
    if (!(hp > 0.0f)) {
        return -1;
    }
    // Counted as the boss takes them, in single precision, down to 0 or below.
    int64_t hits = 0;
    for (float left = hp; left > 0.0f; left -= 1.0f) {
        ++hits;
        if (hits > (int64_t{1} << 40)) {
            return -1;  // so large that subtracting 1 no longer changes it: it never dies
        }
    }
    return hits;
}

float RulesPredictor::SweepPin(LevelRules::PinMeter& meter, int moves) {
    for (int i = 0; i < moves; ++i) {
        float x = meter.x + meter.speed;
        if (x >= meter.maxX || x <= meter.minX) {
            meter.speed = -meter.speed;
        }
        meter.x = std::min(std::max(x, meter.minX), meter.maxX);
    }
    return meter.x;
}

int RulesPredictor::ZoneOf(const LevelRules::PinMeter& meter, float x) {
    int zone = 0;
    while (zone + 1 < 4 && static_cast<size_t>(zone + 1) < meter.marks.size() &&
           x >= static_cast<float>(meter.marks[static_cast<size_t>(zone + 1)])) {
        ++zone;
    }
    return zone;
}

int RulesPredictor::TapFramesForZone(const LevelRules::PinMeter& meter, int zone) {
    // Two full sweeps visit every place the pin can stand.
    const float span = std::abs(meter.maxX - meter.minX);
    const float step = std::abs(meter.speed);
    if (step <= 0.0f) {
        return ZoneOf(meter, meter.x) == zone ? 0 : -1;
    }
    const int limit = static_cast<int>(std::min(2.0f * span / step + 4.0f, 100000.0f));
    LevelRules::PinMeter m = meter;
    // The longest stretch of frames in the zone: a tap in its middle stops the pin there even when the
    // pin stands a few steps away from where this model puts it.
    int runStart = -1;
    int bestStart = -1;
    int bestLength = 0;
    for (int moves = 0; moves <= limit + 1; ++moves) {
        const bool inZone = moves <= limit && ZoneOf(m, m.x) == zone;
        if (inZone && runStart < 0) {
            runStart = moves;
        }
        if (!inZone && runStart >= 0) {
            if (moves - runStart > bestLength) {
                bestLength = moves - runStart;
                bestStart = runStart;
            }
            runStart = -1;
        }
        SweepPin(m, 1);
    }
    return bestStart < 0 ? -1 : bestStart + (bestLength - 1) / 2;
}

RulesPredictor::Prediction RulesPredictor::Predict(const std::vector<int>& route,
                                                   const std::vector<int>& pinZones) const {
    Prediction out;
    out.bossHp = rules_.bossHp;
    if (rules_.start < 0) {
        out.problem = "the level has no start platform under a carrier";
        return out;
    }
    std::optional<LevelRules::PinMeter> meter = rules_.pinMeter;
    std::vector<bool> triggerUsed(rules_.pinTriggers.size(), false);
    std::vector<bool> sunkAway(rules_.platforms.size(), false);
    std::vector<int> path;
    int32_t crowd = rules_.startCrowd;
    int at = rules_.start;

    for (;;) {
        const LevelRules::Platform& p = rules_.platforms[static_cast<size_t>(at)];
        const bool firstVisit = !Visited(path, at);
        path.push_back(at);
        out.landings.push_back({p.name, at, crowd, false});
        Landing& landing = out.landings.back();

        if (p.isBoss) {
            const int64_t hits = rules_.bossHp ? BossHits(*rules_.bossHp) : 0;
            if (hits >= 0 && crowd > 0 && int64_t{crowd} >= hits) {
                out.bossExchanges = hits;
                out.result = Result::Pass;
                crowd = WrapInt32(int64_t{crowd} - hits);
                out.bossHp = 0.0f;
            } else {
                out.bossExchanges = std::max(crowd, 0);
                out.result = Result::Over;
                out.loss = Loss::BossWon;
                if (out.bossHp) {
                    out.bossHp = *out.bossHp - static_cast<float>(std::max(crowd, 0));
                }
                crowd = 0;
            }
            landing.crowd = crowd;
            break;
        }

        if (firstVisit) {
            out.coins = WrapInt32(int64_t{out.coins} + p.diamondCoins);
        }
        if (p.gate) {
            crowd = CrowdAfterGate(crowd, *p.gate);
        }
        if (p.hasEnemyGroup) {
            // The clash: pairs die together; the crowd must outnumber the group as it was created.
            if (!(crowd > p.enemies)) {
                out.result = Result::Over;
                out.loss = Loss::Outnumbered;
                crowd = WrapInt32(int64_t{crowd} - std::min(crowd, std::max(p.enemies, 0)));
                landing.crowd = crowd;
                break;
            }
            const int32_t survivors = WrapInt32(int64_t{crowd} - p.enemies);
            // Everybody on the platform weighs on it; the allowance holds it at full load while the
            // difference fits, and what survives must fit once the fight is over.
            const int64_t load = int64_t{crowd} + p.enemies;
            const bool allowance = std::abs(int64_t{crowd} - p.enemies) <= p.maxVolume;
            crowd = survivors;
            if ((load > p.maxVolume && !allowance) || survivors > p.maxVolume) {
                out.result = Result::Over;
                out.loss = Loss::Sunk;
                landing.crowd = crowd;
                break;
            }
        } else if (crowd > p.maxVolume) {
            out.result = Result::Over;
            out.loss = Loss::Sunk;
            landing.crowd = crowd;
            break;
        }
        landing.crowd = crowd;
        landing.released = true;

        if (out.jumpsUsed >= route.size()) {
            break;  // the route ends here, undecided
        }
        const int choice = route[out.jumpsUsed];
        if (choice < 0 || static_cast<size_t>(choice) >= p.neighbours.size()) {
            out.problem = "route entry " + std::to_string(out.jumpsUsed + 1) + " is " +
                          std::to_string(choice) + ", but platform '" + p.name + "' has " +
                          std::to_string(p.neighbours.size()) + " neighbours";
            break;
        }
        const int next = p.neighbours[static_cast<size_t>(choice)];
        if (next < 0 || sunkAway[static_cast<size_t>(next)]) {
            out.problem = "route entry " + std::to_string(out.jumpsUsed + 1) + " from platform '" + p.name +
                          "' names a platform that is gone";
            break;
        }
        if (!rules_.CanAim(at, choice)) {
            out.problem = "route entry " + std::to_string(out.jumpsUsed + 1) + ": no heading on platform '" +
                          p.name + "' selects neighbour " + std::to_string(choice) +
                          " (later neighbours' windows cover its own)";
            break;
        }
        // Leaving: the neighbours not chosen go down for good.
        for (int other : p.neighbours) {
            if (other >= 0 && other != next) {
                sunkAway[static_cast<size_t>(other)] = true;
            }
        }
        for (size_t t = 0; t < rules_.pinTriggers.size(); ++t) {
            if (triggerUsed[t] || !rules_.JumpCrosses(at, next, rules_.pinTriggers[t])) {
                continue;
            }
            triggerUsed[t] = true;
            out.pinJumps.push_back(static_cast<int>(out.jumpsUsed));
            int32_t bonus = 0;
            if (meter) {
                const size_t use = out.pinBonus.size();
                const int zone = use < pinZones.size() ? pinZones[use] : 0;
                const int frames = TapFramesForZone(*meter, zone);
                out.pinTapFrames.push_back(frames);
                if (frames >= 0) {
                    bonus = meter->bonus[static_cast<size_t>(ZoneOf(*meter, SweepPin(*meter, frames)))];
                }
            }
            // New soldiers stop at the crowd limit; what the meter added is what joined.
            const int32_t added =
                bonus > 0 ? std::max(0, std::min(bonus, WrapInt32(int64_t{Data::CROWD_LIMIT} - crowd))) : 0;
            out.pinBonus.push_back(added);
            crowd = WrapInt32(int64_t{crowd} + added);
        }
        ++out.jumpsUsed;
        at = next;
    }
    out.crowd = crowd;
    return out;
}

const char* RulesPredictor::ResultName(Result r) {
    switch (r) {
        case Result::Pass:
            return "Pass";
        case Result::Over:
            return "Over";
        case Result::None:
            break;
    }
    return "None";
}

const char* RulesPredictor::LossName(Loss l) {
    switch (l) {
        case Loss::Sunk:
            return "sunk";
        case Loss::Outnumbered:
            return "outnumbered";
        case Loss::BossWon:
            return "the boss won";
        case Loss::None:
            break;
    }
    return "";
}

}  // namespace game
