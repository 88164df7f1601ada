#include "game/control/Pointer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/Node.h"
#include "engine/render/MeshRenderer.h"
#include "game/control/ShootPoint.h"

namespace game {

void Pointer::Awake() {
    mDir.AddListener(this, [this](const glm::vec3& dir) { SetDir(dir); });
    _shootPoint = GetComponent<ShootPoint>();
    if (const th::MeshRenderer* arrow = GetComponent<th::MeshRenderer>()) {
        _ownColor = arrow->material.color;
    }
}

void Pointer::ShowTarget(bool hasTarget) {
    if (hasTarget == _hasTarget) {
        return;
    }
    _hasTarget = hasTarget;
    if (th::MeshRenderer* arrow = GetComponent<th::MeshRenderer>()) {
        arrow->material.color = hasTarget ? _ownColor : kNoTargetColor;
    }
}

void Pointer::SetDir(const glm::vec3& dir) {
    if (!GetNode().ActiveSelf()) {
        return;
    }
    // Sized along the heading of the previous drag vector: the arrow turns only afterwards.
    ChangeLength(glm::length(dir));
    const glm::vec3 aim(-dir.x, 0.0f, -dir.y);
    if (glm::length(aim) <= 0.0f) {
        // No direction to turn to: the arrow and its heading stay as they were.
        return;
    }
    GetTransform().SetRotation(th::LookRotation(glm::normalize(aim), th::kUp));
    // A drag straight up has aim.x == -0, which would read as -180; the heading there is +180.
    const float side = aim.x == 0.0f ? 0.0f : aim.x;
    angle = glm::degrees(std::atan2(side, aim.z));
}

void Pointer::ChangeLength(float value) {
    ShootPoint* shootPoint = _shootPoint.Get();
    if (!shootPoint) {
        return;
    }
    const glm::vec3 forward = GetTransform().Forward();
    shootPoint->power = forward * std::min(value * 0.05f, 4.0f);
    shootPoint->SetPostionWithVecolity(forward * std::min(value * 0.01f, 0.5f));
}

}  // namespace game
