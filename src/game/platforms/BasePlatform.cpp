#include "game/platforms/BasePlatform.h"

#include <cmath>
#include <utility>

#include "engine/core/MathUtil.h"
#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "game/platforms/AngleWindows.h"
#include "game/troops/PeopleTroops.h"

namespace game {

void BasePlatform::Land(PeopleTroops* peopleTroops, std::function<void()> callBack) {
    SaveAngle(_platforms, angles, GetNode());
    this->callBack = std::move(callBack);
    _peopleTroops = peopleTroops;
    _isLand = true;
    // It was highlighted as the target of the jump that just ended.
    PlaySelectEffect(false);
    CheackAll();
}

BasePlatform* BasePlatform::GetPlatformByAngle(float angle) {
    if (!_isLand) {
        return nullptr;
    }
    BasePlatform* result = nullptr;
    const size_t count = std::min(angles.size(), _platforms.size());
    for (size_t i = 0; i < count; ++i) {
        BasePlatform* neighbour = _platforms[i].Get();
        if (!neighbour) {
            // Sunk and removed, or never there: nothing to select or switch off.
            continue;
        }
        const glm::vec2 window = angles[i];
        if (window.x < angle && angle <= window.y) {
            result = neighbour;
            if (!neighbour->isSelect) {
                neighbour->isSelect = true;
                neighbour->PlaySelectEffect(true);
            }
        } else if (neighbour->isSelect) {
            neighbour->isSelect = false;
            neighbour->PlaySelectEffect(false);
        }
    }
    return result;
}

void BasePlatform::RestSelect() {
    isSelect = false;
    PlaySelectEffect(false);
}

void BasePlatform::SaveAngle(const std::vector<th::Ref<BasePlatform>>& platforms,
                             std::vector<glm::vec2>& angles, th::Node& center) {
    if (platforms.empty()) {
        return;
    }
    angles.clear();
    const glm::vec3 from = center.GetTransform().Position();
    for (size_t i = 0; i < platforms.size(); ++i) {
        const BasePlatform* p = platforms[i].Get();
        if (!p) {
            // A window that nothing lies in keeps the table one entry per neighbour.
            th::Log::Error("Platform '" + center.Name() + "': neighbour " + std::to_string(i) +
                           " is missing");
            const float nan = std::nanf("");
            angles.emplace_back(nan, nan);
            continue;
        }
        // No real arcsine when closer than its radius: NaN bounds, never selected.
        angles.push_back(AngleWindows::Toward(from, p->GetNode().GetTransform().Position(), p->radis));
    }
}

}  // namespace game
