#include "game/control/CameraFollow.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/platform/Log.h"
#include "game/control/DeviceInfo.h"

namespace game {
namespace {

constexpr float kFollowRate = 5.0f;
constexpr float kTallPhoneFieldOfView = 75.0f;
constexpr float kFieldOfView = 60.0f;

}  // namespace

void CameraFollow::Describe(th::Schema<CameraFollow>& s) {
    s.Field("isOpen", &CameraFollow::isOpen);
}

void CameraFollow::Awake() {
    _camera = GetComponent<th::Camera>();
    if (!_camera) {
        th::Log::Error("CameraFollow on '" + GetNode().Name() + "' has no Camera on its node");
    }
}

void CameraFollow::Init(th::Node* followTarget, th::Node* cameraTran) {
    if (!followTarget || !cameraTran) {
        th::Log::Error("CameraFollow::Init needs a target and a starting pose");
        return;
    }
    target = followTarget;
    th::Transform& self = GetTransform();
    self.SetPosition(cameraTran->GetTransform().Position());
    self.SetRotation(cameraTran->GetTransform().Rotation());
    offset = self.Position() - followTarget->GetTransform().Position();
    isOpen = true;
    if (th::Camera* camera = _camera.Get()) {
        camera->fieldOfView = DeviceInfo::CurrentDevice() == DeviceInfo::DeviceType::iPhoneX
                                  ? kTallPhoneFieldOfView
                                  : kFieldOfView;
    }
}

void CameraFollow::Update() {
    th::Node* followed = target.Get();
    if (!isOpen || !followed) {
        return;
    }
    th::Transform& self = GetTransform();
    const glm::vec3 goal = followed->GetTransform().Position() + offset;
    const float k =
        std::clamp(static_cast<float>(GetScene().GetTime().DeltaTime()) * kFollowRate, 0.0f, 1.0f);
    const glm::vec3 position = self.Position();
    self.SetPosition(position + (goal - position) * k);
}

void CameraFollow::StopFollow() {
    isOpen = false;
}

void CameraFollow::Clear() {
    target.Reset();
    offset = glm::vec3(0.0f);
    isOpen = false;
}

}  // namespace game
