/*
 * Makes the aim arrow's dots once, then only shows, hides and moves them. `Pointer` stores `power`
 * on each drag and also places the dots directly at a shorter spacing; the next `Update` lays them
 * out again from `power`, which so decides the lasting spacing.
 */
#include "game/control/ShootPoint.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"

namespace game {

void ShootPoint::Describe(th::Schema<ShootPoint>& s) {
    s.Field("pointPrefab", &ShootPoint::pointPrefab).Doc("one trajectory dot");
}

void ShootPoint::Awake() {
    CreatePoint();
    // Switched off before it was ever on, so no OnDisable comes to hide the new dots.
    EndUsingPoint();
    GetNode().SetActive(false);
}

void ShootPoint::OnEnable() {
    StartUsingPoint();
}

void ShootPoint::OnDisable() {
    EndUsingPoint();
}

void ShootPoint::Update() {
    if (isStartUsing) {
        SetPostionWithVecolity(power);
    }
}

void ShootPoint::SetPostionWithVecolity(const glm::vec3& _vecolity) {
    const glm::vec3 origin = GetTransform().Position();
    for (size_t i = 0; i < pointTrs.size(); ++i) {
        if (th::Node* dot = pointTrs[i].Get()) {
            // `Pointer` caps `power` at length 4, so the first dot stands at most 1.2 units from
            // the arrow and the eighth 9.6.
            dot->GetTransform().SetPosition(origin + _vecolity * (0.3f * static_cast<float>(i + 1)));
        }
    }
}

void ShootPoint::StartUsingPoint() {
    for (const th::Ref<th::Node>& dot : pointTrs) {
        if (th::Node* node = dot.Get()) {
            node->SetActive(true);
        }
    }
    isStartUsing = true;
}

void ShootPoint::EndUsingPoint() {
    for (const th::Ref<th::Node>& dot : pointTrs) {
        if (th::Node* node = dot.Get()) {
            node->SetActive(false);
        }
    }
    isStartUsing = false;
}

void ShootPoint::CreatePoint() {
    if (!pointPrefab) {
        // An arrow without dots still aims.
        return;
    }
    const glm::vec3 origin = GetTransform().Position();
    th::Node* parent = GetNode().Parent();
    for (int32_t i = 0; i < length; ++i) {
        th::Node* dot =
            pointPrefab.Instantiate(GetScene(), origin, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent);
        // The dots made so far stay usable, since the other loops run over `pointTrs` and not up
        // to `length`.
        if (!dot) {
            break;
        }
        pointTrs.emplace_back(dot);
        // Falls from 0.9 at i = 0 to 0.2 at i = 7; a tenth dot would get scale 0.
        const float factor = 0.9f - static_cast<float>(i) / 10.0f;
        dot->GetTransform().SetLocalScale(dot->GetTransform().LocalScale() * factor);
    }
}

}  // namespace game
