#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "game/encounters/MultipleType.h"

namespace game {

/// The world text of a multiplier gate, written from the gate itself at creation: what the gate does to
/// the crowd, as "+5", "-8" or "x2". Sits on a node with a Text, at or below the gate's MultipleArea; a
/// node without either logs an error naming it and shows nothing.
class GateSign : public th::Component {
public:
    void Awake() override;

    /// The sign of a gate: `Add` "+v" (a negative operand takes away: "-|v|"), `Sub` "-v" (a negative
    /// operand adds: "+|v|"), `Multiply` "x" and the operand as it is. Every 32-bit operand is exact.
    static std::string SignText(MultipleType type, int32_t value);
};

}  // namespace game
