/*
 * Writes a gate's effect on its sign once, in Awake, from the type and value of the nearest
 * MultipleArea at or above the node. A value changed after that does not reach the text.
 */
#include "game/ui/GateSign.h"

#include <cstdlib>

#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "engine/ui/Text.h"
#include "game/encounters/MultipleArea.h"

namespace game {

void GateSign::Awake() {
    th::Text* text = GetComponent<th::Text>();
    const MultipleArea* gate = GetNode().GetComponentInParent<MultipleArea>();
    if (!text || !gate) {
        th::Log::Error("GateSign on '" + GetNode().Name() +
                       "' needs a Text on its node and a MultipleArea at or above it");
        return;
    }
    text->text = SignText(gate->multipleType, gate->value);
}

std::string GateSign::SignText(MultipleType type, int32_t value) {
    // In 64 bits, so that the magnitude of the lowest 32-bit operand is exact.
    const int64_t v = value;
    const std::string magnitude = std::to_string(std::llabs(v));
    // The sign shows the effect, not the operand: Add with -5 reads "-5", Sub with -8 reads "+8".
    // Multiply keeps the operand's own sign, and a type outside the three cases shows the bare
    // number.
    switch (type) {
        case MultipleType::Add:
            return (v < 0 ? "-" : "+") + magnitude;
        case MultipleType::Sub:
            return (v < 0 ? "+" : "-") + magnitude;
        case MultipleType::Multiply:
            return "x" + std::to_string(v);
    }
    return std::to_string(v);
}

}  // namespace game
