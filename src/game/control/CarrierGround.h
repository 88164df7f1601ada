#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/RaycastHit.h"

namespace th {
class Node;
}

namespace game {

/// Keeps the carrier on the surface under it. The carrier's body is kinematic and only code moves it:
/// the jump tween through the air, and this component on the ground. There the carrier stands exactly
/// on the top of its platform and follows it as it floats up or down or sinks, so the crowd on it (its
/// children) goes wherever the platform goes and the carrier never ends up inside a platform. With no
/// platform under it, it falls under gravity (down to 30 m below where it lost its footing).
///
/// The first platform found under a carrier that has none is reported through `onFirstGround`; the
/// player controller makes it the current platform. Works in `LateUpdate`, after platforms and tweens
/// have moved for the frame, so the drawn frame shows the carrier where its ground is. Main thread only.
class CarrierGround final : public th::Component {
public:
    /// m/s^2, the downward acceleration of a carrier with nothing under it.
    static constexpr float kGravity = 9.81f;
    /// m: how far above the carrier's feet a surface may be and still be stood on (a platform that rose
    /// under a falling carrier); surfaces farther up are passed under.
    static constexpr float kStepUp = 0.5f;
    /// m: a carrier that lost its footing stops falling this far below where it lost it.
    static constexpr float kMaxFall = 30.0f;

    /// Called once with the first platform node under a carrier that stood on nothing.
    std::function<void(th::Node&)> onFirstGround;

    /// While airborne (a jump), the carrier is left to the tween.
    void SetAirborne(bool airborne);
    bool IsAirborne() const { return _isAirborne; }
    /// Makes `platform` the surface the carrier stands on (a landing): from now on it follows it.
    void StandOn(th::Node& platform);
    /// The platform node the carrier stands on; null while airborne or falling.
    th::Node* Ground() const { return _ground.Get(); }

    void LateUpdate() override;

private:
    /// The top of the first platform collider under (x, z) from `fromY` down to `toY`, if any.
    bool Probe(float fromY, float toY, th::RaycastHit& hit);
    void Fall(float seconds);
    void SetHeight(float y);

    th::Ref<th::Node> _ground;
    // Surface height minus the ground node's height, fixed when the carrier steps onto it.
    float _groundOffset = 0.0f;
    bool _isAirborne = false;
    float _fallSpeed = 0.0f;
    float _fallFloor = 0.0f;
    bool _isFalling = false;
    std::vector<th::RaycastHit> _hits;
};

}  // namespace game
