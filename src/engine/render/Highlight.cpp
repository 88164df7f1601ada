/*
 * Registers the outline's switch, colour and width with the schema, declaring the width positive
 * and in pixels.
 */
#include "engine/render/Highlight.h"

#include "engine/core/Schema.h"

namespace th {

void Highlight::Describe(Schema<Highlight>& s) {
    s.Field("on", &Highlight::on);
    s.Field("outlineColor", &Highlight::outlineColor);
    s.Field("outlineWidth", &Highlight::outlineWidth).Positive().Unit("px");
}

}  // namespace th
