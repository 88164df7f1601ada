#include "game/encounters/Diamond.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "game/core/Data.h"
#include "game/encounters/Int32Math.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

// Share of the remaining distance a model closes per second of game time.
constexpr float kFlySpeed = 5.0f;
// A model this close to the icon's point has arrived, world units.
constexpr float kArriveDistance = 0.01f;

}  // namespace

void Diamond::Describe(th::Schema<Diamond>& s) {
    s.Field("diamondModes", &Diamond::diamondModes);
    s.Field("_particleSystem", &Diamond::_particleSystem);
    s.Field("source", &Diamond::source);
}

void Diamond::PickUp() {
    if (th::ParticleEffect* glow = _particleSystem.Get()) {
        glow->GetNode().SetActive(false);
    }
    _isPick = true;
}

void Diamond::Update() {
    if (!_isPick) {
        return;
    }
    const th::Camera* camera = th::Camera::Main();
    UIManager* ui = UIManager::Instance();
    if (!camera || !ui) {
        return;
    }

    // Where the main camera shows the icon, at the diamond's own depth; the camera may be moving.
    const float depth = camera->WorldToViewportPoint(GetTransform().Position()).z;
    const glm::vec3 icon = ui->GetDiamondsIconViewPos();
    const glm::vec3 target = camera->ViewportToWorldPoint({icon.x, icon.y, depth});
    const float t = std::clamp(static_cast<float>(GetScene().GetTime().DeltaTime()) * kFlySpeed, 0.0f, 1.0f);

    for (const th::Ref<th::Node>& modelRef : diamondModes) {
        th::Node* model = modelRef.Get();
        if (!model || !model->ActiveSelf()) {
            continue;
        }
        th::Transform& placement = model->GetTransform();
        const glm::vec3 position = placement.Position();
        const glm::vec3 moved = position + (target - position) * t;
        placement.SetPosition(moved);
        if (glm::length(target - moved) < kArriveDistance) {
            model->SetActive(false);
            Data::UpdateCoin(source);
            ui->UpdateDiamondsCount();
            num = WrapInt32(int64_t{num} + 1);
            if (num >= static_cast<int64_t>(diamondModes.size())) {
                _isPick = false;
            }
        }
    }
}

}  // namespace game
