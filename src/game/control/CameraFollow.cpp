#include "game/control/CameraFollow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/platform/Log.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "game/control/DeviceInfo.h"
#include "game/control/Player.h"
#include "game/control/ViewFit.h"
#include "game/platforms/BasePlatform.h"
#include "game/platforms/BossPlatfrom.h"
#include "game/troops/Layering.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"
#include "game/ui/CoverPanel.h"

namespace game {
namespace {

constexpr float kFollowRate = 5.0f;
constexpr float kCatchUpRate = 12.0f;
constexpr float kTallPhoneFieldOfView = 75.0f;
constexpr float kFieldOfView = 60.0f;
/// Metres from the boss's feet to the tips of its horns.
constexpr float kBossHeight = 1.7f;
/// At the boss, how many of the soldiers nearest it the camera always frames.
constexpr size_t kFightersFramed = 24;
/// How many rows of platforms beyond the targets the camera tries to bring into the picture.
constexpr int kRowsBeyond = 2;
/// Shares of spare room up and down left above what is framed: between jumps and at the boss.
constexpr float kAheadAbove = 0.8f;
constexpr float kFightAbove = 0.5f;

// The active labels on `node` and under it, leaving out soldiers' subtrees: soldiers carry no label, and
// walking a crowd of thousands for them every frame would cost more than the rest of the frame.
void CollectLabels(const th::Node& node, std::vector<th::Text*>& out) {
    if (!node.ActiveInHierarchy() || node.GetComponent<People>()) {
        return;
    }
    for (const auto& component : node.Components()) {
        if (auto* text = dynamic_cast<th::Text*>(component.get())) {
            out.push_back(text);
        }
    }
    for (const th::Transform* child : node.GetTransform().Children()) {
        CollectLabels(child->GetNode(), out);
    }
}

}  // namespace

void CameraFollow::Describe(th::Schema<CameraFollow>& s) {
    s.Field("isOpen", &CameraFollow::isOpen);
    s.Field("safeTop", &CameraFollow::safeTop).Min(0).Max(1);
    s.Field("safeBottom", &CameraFollow::safeBottom).Min(0).Max(1);
    s.Field("safeSide", &CameraFollow::safeSide).Min(0).Max(0.5);
    s.Field("panelMargin", &CameraFollow::panelMargin).Min(0).Max(0.2);
    s.Field("maxPullBack", &CameraFollow::maxPullBack).Min(1);
    s.Field("bossPull", &CameraFollow::bossPull).Min(0.2).Max(1);
    s.Field("beyondPullBack", &CameraFollow::beyondPullBack).Min(0);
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
    std::vector<CoverPanel*> panels;
    GetScene().FindAll(panels, true);
    _panels.assign(panels.begin(), panels.end());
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
    const glm::vec3 position = self.Position();
    // When something the player needs has slipped out of the safe part (a platform that settled lower,
    // a label that grew), the camera catches up faster than it glides.
    const bool clipped = !_points.empty() && !ViewFit::Fits(_points, _lens, _safe, position);
    const float rate = clipped ? kCatchUpRate : kFollowRate;
    const float k = std::clamp(static_cast<float>(GetScene().GetTime().DeltaTime()) * rate, 0.0f, 1.0f);
    self.SetPosition(position + (goal - position) * k);
}

glm::vec3 CameraFollow::Goal() const {
    const th::Node* followed = target.Get();
    if (!followed) {
        return GetTransform().Position();
    }
    const glm::vec3 plain = followed->GetTransform().Position() + offset;
    FramePoints(_points);
    const th::Camera* camera = _camera.Get();
    if (_points.empty() || !camera || camera->orthographic) {
        _points.clear();
        return plain;
    }
    _lens.rotation = GetTransform().Rotation();
    _lens.fieldOfViewDegrees = camera->fieldOfView;
    _lens.aspect = th::Screen::Aspect();
    _lens.nearClip = camera->nearClipPlane;
    _safe = SafeArea();
    const float reach = glm::length(offset);
    // Between jumps the view never comes nearer than its starting distance, so the rows beyond the
    // next stay in sight where they fit; at the boss it closes in on the fight.
    const float nearest = _atBoss ? reach * (1.0f - std::clamp(bossPull, 0.2f, 1.0f)) : 0.0f;
    const float farthest = reach * (std::max(maxPullBack, 1.0f) - 1.0f);
    // Between jumps spare room goes above, where the platforms beyond the next lie; at the boss the
    // fight stands in the middle, where it is drawn largest.
    const float above = _atBoss ? kFightAbove : kAheadAbove;
    const glm::vec3 framed = ViewFit::Solve(_points, _lens, _safe, plain, nearest, farthest, above);
    if (_beyond.empty()) {
        return framed;
    }
    // The rows beyond come into the picture too, as many as a little more distance allows (the rest of
    // a crowd at the boss where it fits at the fight's distance); when none fits, the next choice alone
    // decides. Distances are measured from the depth the next choice needs.
    const glm::vec3 forward = _lens.rotation * glm::vec3(0, 0, 1);
    const float back = glm::dot(plain - framed, forward);
    const float allowance = _atBoss ? 0.0f : reach * std::max(beyondPullBack, 0.0f);
    if (_rowEnds.empty() || _rowEnds.back() != _beyond.size()) {
        _rowEnds.push_back(_beyond.size());
    }
    glm::vec3 best = framed;
    _wider.assign(_points.begin(), _points.end());
    size_t taken = 0;
    for (const size_t end : _rowEnds) {
        if (end == taken) {
            continue;
        }
        _wider.insert(_wider.end(), _beyond.begin() + static_cast<std::ptrdiff_t>(taken),
                      _beyond.begin() + static_cast<std::ptrdiff_t>(end));
        taken = end;
        const glm::vec3 wider =
            ViewFit::Solve(_wider, _lens, _safe, plain - forward * back, std::max(nearest + back, 0.0f),
                           std::max(std::min(farthest - back, allowance), 0.0f), above);
        if (!ViewFit::Fits(_wider, _lens, _safe, wider)) {
            break;
        }
        best = wider;
    }
    return best;
}

ViewFit::Safe CameraFollow::SafeArea() const {
    ViewFit::Safe safe;
    safe.left = safeSide;
    safe.right = 1.0f - safeSide;
    safe.bottom = safeBottom;
    safe.top = safeTop;
    const glm::vec2 screen = th::Screen::Size();
    for (const th::Ref<CoverPanel>& ref : _panels) {
        const CoverPanel* panel = ref.Get();
        glm::vec4 rect;
        if (!panel || !panel->Covers() || !panel->ScreenRect(rect) || screen.x <= 0.0f || screen.y <= 0.0f) {
            continue;
        }
        // Viewport fractions from the bottom left: the panel spans [x0, x1] x [y0, y1].
        const float x0 = rect.x / screen.x, x1 = (rect.x + rect.z) / screen.x;
        const float y0 = 1.0f - (rect.y + rect.w) / screen.y, y1 = 1.0f - rect.y / screen.y;
        // A panel taller than wide (in the picture's proportions) stands at a side and narrows the
        // picture; any other lowers the top or raises the bottom.
        if (y1 - y0 > x1 - x0) {
            if (x0 + x1 < 1.0f) {
                safe.left = std::max(safe.left, x1 + panelMargin);
            } else {
                safe.right = std::min(safe.right, x0 - panelMargin);
            }
        } else if (y0 + y1 > 1.0f) {
            safe.top = std::min(safe.top, y0 - panelMargin);
        } else {
            safe.bottom = std::max(safe.bottom, y1 + panelMargin);
        }
    }
    // Whatever the panels take, a band around the middle stays for the picture.
    safe.top = std::max(safe.top, 0.55f);
    safe.bottom = std::min(safe.bottom, 0.45f);
    safe.left = std::min(safe.left, 0.45f);
    safe.right = std::max(safe.right, 0.55f);
    return safe;
}

void CameraFollow::FramePoints(std::vector<glm::vec3>& points) const {
    points.clear();
    _beyond.clear();
    _rowEnds.clear();
    _atBoss = false;
    const th::Node* followed = target.Get();
    const Player* player = followed ? followed->GetComponent<Player>() : nullptr;
    const BasePlatform* jumpTarget = player ? player->GetJumpTarget() : nullptr;
    const BasePlatform* standing = jumpTarget ? jumpTarget : player ? player->GetCurPlatform() : nullptr;
    if (!standing) {
        return;
    }
    // At the boss: the boss and the soldiers nearest it, those fighting it, wherever they run; the rest
    // of a large crowd where they fit with them.
    const PeopleTroops* troops = followed->GetComponent<PeopleTroops>();
    // m from a soldier's feet to its head as drawn: a large crowd is drawn smaller.
    const float head = Layering::kLayerHeight * (troops ? troops->GetFormation().Scale() : 1.0f);
    if (!jumpTarget && standing->GetCurPlatformType() == PlatformType::Boss) {
        _atBoss = true;
        AddPlatform(*standing, false, points);
        const glm::vec3 centre = points.empty() ? standing->GetTransform().Position() : points.front();
        _near.clear();
        if (troops) {
            for (const th::Ref<People>& ref : troops->peoples) {
                if (const People* soldier = ref.Get(); soldier && soldier->IsLive()) {
                    const glm::vec3 p = soldier->GetTransform().Position();
                    _near.push_back({glm::dot(p - centre, p - centre), p});
                }
            }
        }
        if (_near.empty()) {
            points.push_back(followed->GetTransform().Position());
            return;
        }
        // Nearest first, ties in list order, so the same crowd always gives the same framing.
        std::stable_sort(_near.begin(), _near.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        float top = _near.front().second.y;
        for (size_t i = 0; i < _near.size(); ++i) {
            (i < kFightersFramed ? points : _beyond).push_back(_near[i].second);
            top = std::max(top, _near[i].second.y);
        }
        // The heads of the highest: a crowd stood in layers is as tall as its top layer.
        (_near.size() <= kFightersFramed ? points : _beyond)
            .push_back(glm::vec3(_near.front().second.x, top + head, _near.front().second.z));
        return;
    }
    // The crowd: where the carrier stands, or will stand once landed, with its count.
    const glm::vec3 carrier = followed->GetTransform().Position();
    const glm::vec3 landing = jumpTarget ? jumpTarget->targetPos : carrier;
    points.push_back(landing);
    // The crowd's top, however tall it stands: the heads of its highest soldier above the carrier.
    float top = 0.0f;
    if (troops) {
        for (const th::Ref<People>& ref : troops->peoples) {
            if (const People* soldier = ref.Get(); soldier && soldier->IsLive()) {
                top = std::max(top, soldier->GetTransform().Position().y - carrier.y);
            }
        }
    }
    points.push_back(landing + glm::vec3(0.0f, top + head, 0.0f));
    const size_t crowdLabels = points.size();
    AddLabels(*followed, points);
    for (size_t i = crowdLabels; i < points.size(); ++i) {
        points[i] += landing - carrier;
    }
    if (standing->GetCurPlatformType() == PlatformType::Boss) {
        AddPlatform(*standing, true, points);
        return;
    }
    AddPlatform(*standing, false, points);
    const auto shown = [](const th::Ref<BasePlatform>& ref) {
        const BasePlatform* p = ref.Get();
        return p && p->GetNode().ActiveInHierarchy() ? p : nullptr;
    };
    for (const th::Ref<BasePlatform>& ref : standing->GetPlatforms()) {
        if (const BasePlatform* next = shown(ref)) {
            AddPlatform(*next, true, points);
        }
    }
    // The rows beyond: what the targets lead to, each platform once, none framed already.
    _seen.assign(1, standing);
    for (const th::Ref<BasePlatform>& ref : standing->GetPlatforms()) {
        if (const BasePlatform* next = shown(ref)) {
            _seen.push_back(next);
        }
    }
    // Row by row: the platforms the previous row leads to.
    size_t rowStart = 1;
    for (int row = 0; row < kRowsBeyond; ++row) {
        const size_t rowEnd = _seen.size();
        for (size_t i = rowStart; i < rowEnd; ++i) {
            for (const th::Ref<BasePlatform>& further : _seen[i]->GetPlatforms()) {
                const BasePlatform* after = shown(further);
                if (after && std::find(_seen.begin(), _seen.end(), after) == _seen.end()) {
                    _seen.push_back(after);
                    AddPlatform(*after, false, _beyond);
                }
            }
        }
        _rowEnds.push_back(_beyond.size());
        rowStart = rowEnd;
    }
}

void CameraFollow::AddPlatform(const BasePlatform& platform, bool target,
                               std::vector<glm::vec3>& points) const {
    const glm::vec3 centre = platform.GetTransform().Position();
    if (platform.GetCurPlatformType() == PlatformType::Boss) {
        // The arena is large: what matters on it is the boss, from its feet to its head, and its health.
        if (const auto* arena = dynamic_cast<const BossPlatfrom*>(&platform)) {
            if (const th::Node* boss = arena->boss.Get()) {
                const glm::vec3 feet = boss->GetTransform().Position();
                points.push_back(feet);
                points.push_back(feet + glm::vec3(0.0f, kBossHeight, 0.0f));
                AddLabels(*boss, points);
                if (target) {
                    points.push_back(centre);
                }
                return;
            }
        }
        points.push_back(centre);
        return;
    }
    // A platform is drawn about as wide as half its target radius; its gate stands on it.
    const float radius = platform.radis * 0.5f;
    for (const glm::vec3& d : {glm::vec3(radius, 0, 0), glm::vec3(-radius, 0, 0), glm::vec3(0, 0, radius),
                               glm::vec3(0, 0, -radius)}) {
        points.push_back(centre + d);
    }
    AddLabels(platform.GetNode(), points);
}

void CameraFollow::AddLabels(const th::Node& node, std::vector<glm::vec3>& points) const {
    const glm::quat rotation = GetTransform().Rotation();
    const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
    const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
    _texts.clear();
    CollectLabels(node, _texts);
    for (const th::Text* text : _texts) {
        if (!text->IsActiveAndEnabled() || !text->IsWorldSpace() || text->text.empty()) {
            continue;
        }
        const glm::vec3 c = text->WorldCentre();
        const glm::vec2 half = text->WorldExtent() * 0.5f;
        for (const glm::vec2 corner :
             {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
            points.push_back(c + right * (corner.x * half.x) + up * (corner.y * half.y));
        }
    }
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
