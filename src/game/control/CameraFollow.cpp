#include "game/control/CameraFollow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/platform/Log.h"
#include "engine/render/Screen.h"
#include "game/control/DeviceInfo.h"
#include "game/control/Player.h"
#include "game/platforms/BasePlatform.h"

namespace game {
namespace {

constexpr float kFollowRate = 5.0f;
constexpr float kTallPhoneFieldOfView = 75.0f;
constexpr float kFieldOfView = 60.0f;

}  // namespace

void CameraFollow::Describe(th::Schema<CameraFollow>& s) {
    s.Field("isOpen", &CameraFollow::isOpen);
    s.Field("safeTop", &CameraFollow::safeTop).Min(0).Max(1);
    s.Field("safeBottom", &CameraFollow::safeBottom).Min(0).Max(1);
    s.Field("safeSide", &CameraFollow::safeSide).Min(0).Max(0.5);
    s.Field("maxPullBack", &CameraFollow::maxPullBack).Min(1);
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
    const glm::vec3 goal = Goal();
    const float k =
        std::clamp(static_cast<float>(GetScene().GetTime().DeltaTime()) * kFollowRate, 0.0f, 1.0f);
    const glm::vec3 position = self.Position();
    self.SetPosition(position + (goal - position) * k);
}

glm::vec3 CameraFollow::Goal() const {
    const th::Node* followed = target.Get();
    if (!followed) {
        return GetTransform().Position();
    }
    const glm::vec3 carrier = followed->GetTransform().Position();
    FramePoints(_points);
    if (_points.empty()) {
        return carrier + offset;
    }
    glm::vec3 low = carrier, high = carrier;
    for (const glm::vec3& p : _points) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // The middle of everything, at the carrier's height, so the camera's height follows the carrier's.
    const glm::vec3 centre{(low.x + high.x) * 0.5f, carrier.y, (low.z + high.z) * 0.5f};
    _points.push_back(carrier);
    constexpr int kSteps = 18;
    const float top = std::max(maxPullBack, 1.0f);
    for (int i = 0; i <= kSteps; ++i) {
        const float pull = 1.0f + (top - 1.0f) * static_cast<float>(i) / kSteps;
        const glm::vec3 position = centre + offset * pull;
        if (i == kSteps || FitsAt(position, _points)) {
            return position;
        }
    }
    return centre + offset * top;
}

void CameraFollow::FramePoints(std::vector<glm::vec3>& points) const {
    points.clear();
    const th::Node* followed = target.Get();
    const Player* player = followed ? followed->GetComponent<Player>() : nullptr;
    const BasePlatform* standing = player ? player->GetCurPlatform() : nullptr;
    if (!standing) {
        return;
    }
    // Signs and labels stand up to 2 m over a platform; a platform is drawn about as wide as its
    // target radius over 2 (the boss's arena: 6 m of its 10).
    constexpr float kSignHeight = 2.0f;
    auto addDisc = [&points](const glm::vec3& centre, float radius, float height) {
        for (const glm::vec3& d : {glm::vec3(radius, 0, 0), glm::vec3(-radius, 0, 0), glm::vec3(0, 0, radius),
                                   glm::vec3(0, 0, -radius)}) {
            points.push_back(centre + d);
        }
        points.push_back(centre + glm::vec3(0, height, 0));
    };
    if (standing->GetCurPlatformType() == PlatformType::Boss) {
        addDisc(standing->GetTransform().Position(), standing->radis * 0.6f, kSignHeight);
        return;
    }
    for (const th::Ref<BasePlatform>& ref : standing->GetPlatforms()) {
        if (const BasePlatform* next = ref.Get(); next && next->GetNode().ActiveInHierarchy()) {
            const float share = next->GetCurPlatformType() == PlatformType::Boss ? 0.6f : 0.5f;
            addDisc(next->GetTransform().Position(), next->radis * share, kSignHeight);
        }
    }
}

bool CameraFollow::FitsAt(const glm::vec3& position, const std::vector<glm::vec3>& points) const {
    const th::Camera* camera = _camera.Get();
    if (!camera || camera->orthographic) {
        return true;
    }
    const float halfHeight = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
    const float halfWidth = halfHeight * th::Screen::Aspect();
    const glm::quat toLocal = glm::conjugate(GetTransform().Rotation());
    for (const glm::vec3& p : points) {
        const glm::vec3 local = toLocal * (p - position);
        if (local.z <= camera->nearClipPlane) {
            return false;
        }
        const float x = 0.5f + 0.5f * local.x / (halfWidth * local.z);
        const float y = 0.5f + 0.5f * local.y / (halfHeight * local.z);
        if (x < safeSide || x > 1.0f - safeSide || y < safeBottom || y > safeTop) {
            return false;
        }
    }
    return true;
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
