/*
 * Supplies the boss platform's fixed setup and forwards selection to its outline; landing and
 * neighbour selection come from the base class.
 */
#include "game/platforms/BossPlatfrom.h"

#include "engine/core/Node.h"
#include "engine/render/Highlight.h"
#include "game/platforms/BasePlatformSchema.h"

namespace game {

void BossPlatfrom::Describe(th::Schema<BossPlatfrom>& s) {
    DescribeBase(s);
    s.Field("highlightEffect", &BossPlatfrom::highlightEffect);
    s.Field("boss", &BossPlatfrom::boss);
}

void BossPlatfrom::Awake() {
    targetPos = GetTransform().Position();
    // Seen from 20 units away, this radius gives a window of asin(10 / 20) = 30 degrees to each
    // side.
    radis = 10.0f;
    curPlatformType = PlatformType::Boss;
}

void BossPlatfrom::PlaySelectEffect(bool isPlay) {
    if (th::Highlight* highlight = highlightEffect.Get()) {
        highlight->SetOn(isPlay);
    }
}

}  // namespace game
