#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"
#include "game/encounters/MultipleType.h"

namespace th {
template <class T>
class Schema;
}  // namespace th

namespace game {

/// A multiplier gate on a platform: computes the crowd's size after the crowd passes it. The gate only
/// computes; the platform hands the result to the crowd.
class MultipleArea : public th::Component {
public:
    /// The operand, within ±`Data::CROWD_LIMIT` in designer files; code may set any value.
    int32_t value = 0;
    MultipleType multipleType = MultipleType::Add;
    /// Raised each time the gate is applied; the gate's label hides itself through it.
    th::UiEvent useDo;

    static void Describe(th::Schema<MultipleArea>& s);

    /// True once the gate has been applied.
    bool IsUsed() const { return _isUsed; }

    /// The crowd's new size (not a difference) for a crowd of `baseNum`: `Add` baseNum + value, `Sub`
    /// baseNum - value or 0 when value > baseNum, `Multiply` baseNum * value, in 32-bit
    /// arithmetic that wraps as two's complement; a result outside 0..`Data::CROWD_LIMIT` is then
    /// clamped to it, with a warning, and a `Multiply` result is logged as "Multiply-><result>". Every
    /// call applies the gate again. It bursts
    /// an "upEffect" at the gate (pointing up, down for `Sub`, scaled as the
    /// gate's parent) when the pool has one, then raises `useDo`.
    int32_t GetMultipleResult(int32_t baseNum);
    /// The size `GetMultipleResult(baseNum)` gives, clamped alike, without applying the gate: no
    /// log, no burst, no `useDo`.
    int32_t Result(int32_t baseNum) const;

private:
    /// The 32-bit result before the clamp to 0..`Data::CROWD_LIMIT`.
    int32_t Unclamped(int32_t baseNum) const;

    bool _isUsed = false;
};

}  // namespace game
