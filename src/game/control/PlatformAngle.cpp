/*
 * Registers both fields of a path entry with the schema, the angle marked as degrees.
 */
#include "game/control/PlatformAngle.h"

#include "engine/core/Schema.h"
#include "game/platforms/BasePlatform.h"

namespace game {

void PlatformAngle::Describe(th::Schema<PlatformAngle>& s) {
    s.Field("curPlatform", &PlatformAngle::curPlatform);
    s.Field("nextAngle", &PlatformAngle::nextAngle).Unit("deg");
}

}  // namespace game
