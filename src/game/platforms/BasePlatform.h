#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/platforms/PlatformType.h"

namespace th {
class Node;
template <class T>
class Schema;
}  // namespace th

namespace game {

class PeopleTroops;

/// What every platform shares: the designer's list of neighbours the crowd may jump to, the angle
/// windows toward them (built on landing), selection and highlight of the neighbour at an aim heading,
/// and the landing hand-over.
///
/// Headings are degrees about world up, measured from world forward (+Z), positive toward +X, in
/// -180..180 (the convention of `Pointer::angle`). Windows do not wrap around +-180.
class BasePlatform : public th::Component {
public:
    using PlatformType = game::PlatformType;

    /// Neighbours reachable from here, in the designer's order; the order breaks ties of selection.
    /// Designer data ("可选择的跳远的平台"); a reference to a missing platform is refused at load.
    std::vector<th::Ref<BasePlatform>> _platforms;
    /// One window (x = lower bound, y = upper bound, degrees) per entry of `_platforms`; built by `Land`.
    std::vector<glm::vec2> angles;
    /// World units: radius of this platform as a jump target (sets the window others compute toward it).
    float radis = 0.0f;
    /// Set by the subclass at creation.
    PlatformType curPlatformType = PlatformType::Normal;
    /// The troop that landed here; empty until `Land`.
    th::Ref<PeopleTroops> _peopleTroops;
    /// True while this platform is highlighted as the jump target of the platform the crowd stands on.
    bool isSelect = false;
    /// True once the crowd has landed here; selection from this platform works only then.
    bool _isLand = false;
    /// World position where the platform is to be; the carrier's jump ends here.
    glm::vec3 targetPos{0.0f};
    /// Given by the lander; invoked (by `Platform`) once the crowd may be operated again.
    std::function<void()> callBack;

    /// Builds the angle windows from the current positions, stores the troop and `callBack`, marks the
    /// platform landed, switches its own highlight off (leaving `isSelect` as it is) and runs `CheackAll`.
    void Land(PeopleTroops* peopleTroops, std::function<void()> callBack);
    /// The neighbour whose window holds `angle` (lower bound excluded, upper included), the latest in
    /// `_platforms` when several do; null when none does or before landing (then no highlight changes).
    /// Highlights every matching neighbour and un-highlights the others, on transitions only.
    BasePlatform* GetPlatformByAngle(float angle);
    /// Clears `isSelect` and switches this platform's highlight off.
    void RestSelect();

    /// The crowd jumps off this platform. Base: nothing.
    virtual void Exit() {}
    /// This platform was not chosen as the jump target from a neighbour; it goes away. Base: nothing.
    virtual void DestoryThis() {}
    /// Switches the target highlight on or off. Base: nothing.
    virtual void PlaySelectEffect(bool isPlay) {}
    /// The content check after a landing. Base: nothing.
    virtual void CheackAll() {}

    PlatformType GetCurPlatformType() const { return curPlatformType; }
    const std::vector<th::Ref<BasePlatform>>& GetPlatforms() const { return _platforms; }
    float Radis() const { return radis; }

    /// The designer fields every platform has; subclasses call it from their own `Describe`.
    template <class T>
    static void DescribeBase(th::Schema<T>& s);

private:
    void SaveAngle(const std::vector<th::Ref<BasePlatform>>& platforms, std::vector<glm::vec2>& angles,
                   th::Node& center);
};

}  // namespace game
