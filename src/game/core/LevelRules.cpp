/*
 * Turns a loaded level into plain numbers and answers geometric questions about them. Read walks
 * the platforms in hierarchy order, links them by index, finds the starting platform, then copies
 * the pin triggers and the meter. The indexes are what hold the data together: a platform's
 * position in the list is its identity in neighbours and start, and in the arguments of Windows,
 * CanAim and JumpCrosses. Those queries work only on the stored values, so they need no scene once
 * Read has returned.
 */
#include "game/core/LevelRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Node.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/RectTransform.h"
#include "game/control/Player.h"
#include "game/encounters/Boss.h"
#include "game/encounters/Diamond.h"
#include "game/encounters/EnemyGroup.h"
#include "game/encounters/Int32Math.h"
#include "game/encounters/MultipleAddByUI.h"
#include "game/encounters/MultipleArea.h"
#include "game/encounters/MultipleUI.h"
#include "game/platforms/AngleWindows.h"
#include "game/platforms/BasePlatform.h"
#include "game/platforms/BossPlatfrom.h"
#include "game/platforms/Platform.h"
#include "game/troops/PeopleTroops.h"

namespace game {
namespace {

int32_t DiamondCoins(const Diamond& diamond) {
    // Only models that are on when the diamond is picked up ever arrive and pay.
    int64_t models = 0;
    for (const th::Ref<th::Node>& model : diamond.diamondModes) {
        if (const th::Node* node = model.Get(); node && node->ActiveInHierarchy()) {
            ++models;
        }
    }
    // The product is formed in 64 bits and then wrapped to 32: 5 active models with a source of 10
    // pay 50.
    return WrapInt32(models * diamond.source);
}

/// The world box of a trigger, seen from above: its eight corners, transformed, bounded.
LevelRules::PinTrigger Footprint(const th::BoxCollider& box) {
    const th::Transform& t = box.GetNode().GetTransform();
    // Starting from inverted extremes lets the first corner set both bounds.
    glm::vec2 lo(std::numeric_limits<float>::max());
    glm::vec2 hi(std::numeric_limits<float>::lowest());
    const glm::vec3 half = box.Size() * 0.5f;
    // The three low bits of the counter pick the sign on each axis, so 0 to 7 covers all eight
    // corners. All are needed because a rotated box can have any of them outermost.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 local =
            box.Center() + glm::vec3((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                                     (corner & 4) ? half.z : -half.z);
        const glm::vec3 w = t.TransformPoint(local);
        lo = glm::min(lo, glm::vec2(w.x, w.z));
        hi = glm::max(hi, glm::vec2(w.x, w.z));
    }
    return {lo, hi};
}

/// True when the segment a-b meets the rectangle [lo, hi] (slab clipping).
bool SegmentMeetsBox(glm::vec2 a, glm::vec2 b, glm::vec2 lo, glm::vec2 hi) {
    // t0 and t1 bound the part of the segment still inside every slab tested so far, as fractions
    // of the way from a to b. From (0,0) to (10,0) against x 4 to 6 and z -1 to 1, the x axis
    // narrows it to 0.4 to 0.6 and the z axis leaves it alone, so they meet.
    float t0 = 0.0f;
    float t1 = 1.0f;
    const glm::vec2 d = b - a;
    for (int axis = 0; axis < 2; ++axis) {
        // A segment parallel to this slab would divide by almost zero; it is either within the
        // slab all along or misses the box.
        if (std::abs(d[axis]) < 1e-9f) {
            if (a[axis] < lo[axis] || a[axis] > hi[axis]) {
                return false;
            }
            continue;
        }
        float ta = (lo[axis] - a[axis]) / d[axis];
        float tb = (hi[axis] - a[axis]) / d[axis];
        // When the segment runs toward lower coordinates it reaches the hi side first, so entry
        // and exit trade places.
        if (ta > tb) {
            std::swap(ta, tb);
        }
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        // Strictly greater, so a segment that only touches an edge or corner still counts as
        // meeting the box.
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

}  // namespace

LevelRules LevelRules::Read(const th::Node& levelRoot, const MultipleUI* meter,
                            std::vector<std::string>& problems) {
    LevelRules rules;
    std::vector<BasePlatform*> found;
    levelRoot.GetComponentsInChildren<BasePlatform>(found);
    for (BasePlatform* p : found) {
        Platform rule;
        const th::Node& node = p->GetNode();
        rule.name = node.Name();
        rule.position = node.GetTransform().Position();
        rule.radis = p->Radis();
        if (const auto* boss = dynamic_cast<const BossPlatfrom*>(p)) {
            rule.isBoss = true;
            const th::Node* bossNode = boss->boss.Get();
            const Boss* b = bossNode ? bossNode->GetComponent<Boss>() : nullptr;
            // Used when the reference is empty or its node carries no Boss.
            if (!b) {
                b = node.GetComponentInChildren<Boss>();
            }
            // The first boss found sets the health; later boss platforms leave it as it is.
            if (b && !rules.bossHp) {
                rules.bossHp = b->hp;
            }
        } else if (const auto* platform = dynamic_cast<const game::Platform*>(p)) {
            // A boss platform keeps capacity 0, which does no harm because RulesPredictor settles
            // the boss fight before it looks at capacity.
            rule.maxVolume = platform->maxVolume;
        }
        // The platform's own contents are the first of each kind on it or below it.
        if (const MultipleArea* gate = node.GetComponentInChildren<MultipleArea>()) {
            rule.gate = Gate{gate->multipleType, gate->value};
        }
        if (const EnemyGroup* group = node.GetComponentInChildren<EnemyGroup>()) {
            rule.hasEnemyGroup = true;
            rule.enemies = group->enemyCount;
        }
        if (const Diamond* diamond = node.GetComponentInChildren<Diamond>()) {
            rule.diamondCoins = DiamondCoins(*diamond);
        }
        // Exactly one rule is added per entry of found, so both lists share their indexes; the
        // linking below depends on that.
        rules.platforms.push_back(std::move(rule));
    }
    for (size_t i = 0; i < found.size(); ++i) {
        for (const th::Ref<BasePlatform>& n : found[i]->GetPlatforms()) {
            // An empty reference, or one to a platform outside this level, becomes -1 instead of
            // being dropped, since a route names a neighbour by its place in this list.
            const auto it = std::find(found.begin(), found.end(), n.Get());
            rules.platforms[i].neighbours.push_back(it == found.end() ? -1
                                                                      : static_cast<int>(it - found.begin()));
        }
    }

    const Player* player = levelRoot.GetComponentInChildren<Player>();
    const PeopleTroops* troops = player ? player->GetNode().GetComponent<PeopleTroops>() : nullptr;
    if (!troops) {
        problems.push_back("no carrier with a crowd (Player and PeopleTroops) in the level");
    } else {
        rules.startCrowd = troops->GetBaseCount();
        // The carrier starts on the platform nearest below it.
        const glm::vec3 at = player->GetNode().GetTransform().Position();
        float best = std::numeric_limits<float>::max();
        for (size_t i = 0; i < rules.platforms.size(); ++i) {
            const glm::vec3 d = rules.platforms[i].position - at;
            const float horizontal = glm::length(glm::vec2(d.x, d.z));
            // Only the horizontal distance is compared, among platforms no higher than the
            // carrier. With one platform 1 unit aside and 5 below, and another 0.5 aside and 20
            // below, the second wins. On a tie the earlier one stays.
            if (rules.platforms[i].position.y <= at.y && horizontal < best) {
                best = horizontal;
                rules.start = static_cast<int>(i);
            }
        }
        if (rules.start < 0) {
            problems.push_back("no platform under the carrier");
        }
    }

    std::vector<MultipleAddByUI*> triggers;
    levelRoot.GetComponentsInChildren<MultipleAddByUI>(triggers);
    for (const MultipleAddByUI* trigger : triggers) {
        if (const th::BoxCollider* box = trigger->GetNode().GetComponent<th::BoxCollider>()) {
            rules.pinTriggers.push_back(Footprint(*box));
        }
    }
    if (meter) {
        PinMeter m;
        // Without a pin the position stays at the default 0.
        if (const th::RectTransform* pin = meter->pinRectTran.Get()) {
            m.x = pin->anchoredPosition.x;
        }
        m.speed = meter->speed;
        m.minX = meter->limiMinX;
        m.maxX = meter->limiMaxX;
        m.marks = meter->separationMarkValues;
        // A meter that was never switched on has not filled its table yet; it fills it at creation.
        m.bonus = meter->addNums == std::array<int32_t, 4>{} ? MultipleUI::BonusAtCreation() : meter->addNums;
        rules.pinMeter = m;
    }
    return rules;
}

// Names need not be unique: the first match in hierarchy order is returned.
int LevelRules::Find(const std::string& name) const {
    for (size_t i = 0; i < platforms.size(); ++i) {
        if (platforms[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<glm::vec2> LevelRules::Windows(int from) const {
    std::vector<glm::vec2> windows;
    if (from < 0 || static_cast<size_t>(from) >= platforms.size()) {
        return windows;
    }
    const Platform& p = platforms[static_cast<size_t>(from)];
    for (int n : p.neighbours) {
        // A missing neighbour gets a NaN window as a placeholder, so window number i still belongs
        // to neighbour number i. CanAim passes its choice straight through as a window index.
        const float nan = std::nanf("");
        windows.push_back(n < 0 ? glm::vec2(nan, nan)
                                : AngleWindows::Toward(p.position, platforms[static_cast<size_t>(n)].position,
                                                       platforms[static_cast<size_t>(n)].radis));
    }
    return windows;
}

bool LevelRules::CanAim(int from, int choice) const {
    // The sign is tested first because a negative choice cast to size_t would become a huge index.
    return choice >= 0 && AngleWindows::HeadingFor(Windows(from), static_cast<size_t>(choice)).has_value();
}

// Both indexes must be valid, as they are not checked here; RulesPredictor rejects a neighbour of
// -1 before it asks. Height is ignored, so x and z alone decide.
bool LevelRules::JumpCrosses(int from, int to, const PinTrigger& trigger) const {
    const glm::vec3 a = platforms[static_cast<size_t>(from)].position;
    const glm::vec3 b = platforms[static_cast<size_t>(to)].position;
    return SegmentMeetsBox({a.x, a.z}, {b.x, b.z}, trigger.min, trigger.max);
}

}  // namespace game
