/*
 * Works out a crowd's size behind a gate, either as a plain query or as a real pass. Both Result
 * and GetMultipleResult start from Unclamped and share one clamp, so a preview agrees with the
 * pass as long as the operand and type stay the same. Only the pass marks the gate used, logs,
 * spawns the burst and notifies listeners.
 */
#include "game/encounters/MultipleArea.h"

#include <algorithm>
#include <string>

#include "engine/core/MathUtil.h"
#include "engine/core/Node.h"
#include "engine/core/Schema.h"
#include "engine/platform/Log.h"
#include "game/core/Data.h"
#include "game/encounters/Int32Math.h"
#include "game/services/PoolMananger.h"

namespace game {

void MultipleArea::Describe(th::Schema<MultipleArea>& s) {
    s.Field("value", &MultipleArea::value).Min(-Data::CROWD_LIMIT).Max(Data::CROWD_LIMIT);
    s.Field("multipleType", &MultipleArea::multipleType);
}

int32_t MultipleArea::Unclamped(int32_t baseNum) const {
    switch (multipleType) {
        case MultipleType::Add:
            // Widening to 64 bits first keeps the sum itself from overflowing; WrapInt32 alone
            // cuts it to 32 bits. The other two cases do the same.
            return WrapInt32(int64_t{baseNum} + value);
        case MultipleType::Sub:
            // A gate never takes a crowd below nobody.
            return value > baseNum ? 0 : WrapInt32(int64_t{baseNum} - value);
        case MultipleType::Multiply:
            return WrapInt32(int64_t{baseNum} * value);
    }
    // Reached only when multipleType holds a number that is none of the three enumerators.
    return 0;
}

int32_t MultipleArea::Result(int32_t baseNum) const {
    return std::clamp(Unclamped(baseNum), 0, Data::CROWD_LIMIT);
}

int32_t MultipleArea::GetMultipleResult(int32_t baseNum) {
    _isUsed = true;

    int32_t result = Unclamped(baseNum);
    if (result > Data::CROWD_LIMIT || result < 0) {
        // The warning needs the unclamped number, so it is written before result is replaced.
        th::Log::Warning("gate '" + GetNode().Name() + "': a crowd of " + std::to_string(result) +
                         " is outside 0.." + std::to_string(Data::CROWD_LIMIT) + "; the crowd becomes " +
                         std::to_string(result < 0 ? 0 : Data::CROWD_LIMIT));
        result = Result(baseNum);
    }
    if (multipleType == MultipleType::Multiply) {
        th::Log::Info("Multiply->" + std::to_string(result));
    }

    // The burst is decoration: without a free "upEffect" the gate still applies and still tells its label.
    const glm::vec3 along = multipleType == MultipleType::Sub ? -th::kUp : th::kUp;
    th::Transform& gate = GetTransform();
    if (PoolMananger* pool = PoolMananger::instance.Get()) {
        if (th::Node* effect = pool->SpawnFromPool("upEffect", gate.Position(), th::LookRotation(along))) {
            if (const th::Transform* parent = gate.Parent()) {
                effect->GetTransform().SetLocalScale(parent->LocalScale());
            }
        }
    }

    // Raised last, so listeners already see IsUsed() as true; result is a local by now, and a
    // listener that changes value cannot alter what is returned.
    useDo.Invoke();
    return result;
}

}  // namespace game
