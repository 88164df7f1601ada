#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace th {
class Collider;
class Node;
struct Collision;
template <class T>
class Schema;
}  // namespace th

namespace game {

class BasePlatform;
class CarrierGround;
class PeopleTroops;
class Pointer;

/// The player's carrier: turns one-finger input into jumps from platform to platform.
///
/// While the game state is `Start` and `isCanOperated` is set: a press outside the UI is held, a drag of
/// more than 10 pixels from the press point shows the aim arrow `pointer`, and the neighbour at the
/// arrow's heading is highlighted; releasing with the arrow shown jumps to that neighbour, the platform
/// left gets `Exit` and its other neighbours `DestoryThis`. The jump tweens the carrier to the target's
/// `targetPos` in `Data::JumpDuration` seconds; on arrival the target gets `Land`, and the carrier may
/// aim again once the target calls back. When the carrier is 1 unit or more below the water line the
/// level is lost (`Over`), once. A crowd that reaches the boss platform with nobody left loses at once.
///
/// The crowd rides the carrier through each jump. With a `CarrierGround` on the carrier (the game's
/// carrier has one, and a kinematic body), the carrier stands on and follows the platform under it.
class Player : public th::Component {
public:
    /// The aim arrow was shown during the current press.
    bool isShow = false;
    /// The aim arrow's node, carrying `Pointer` and `ShootPoint` (designer data).
    th::Ref<th::Node> pointer;
    /// The player may aim and jump: cleared when a jump starts, set when the landing platform calls back.
    /// The designer value holds until the first landing.
    bool isCanOperated = false;

    static void Describe(th::Schema<Player>& s);

    void Awake() override;
    void Start() override;
    void Update() override;
    /// The debug key Q: attack the boss when standing on the boss platform.
    void LateUpdate() override;
    /// The first touch of a platform makes it current and hands the troop to it.
    void OnCollisionEnter(const th::Collision& collision) override;
    void OnTriggerEnter(th::Collider& other) override;

    /// A press is held, or the player may not operate.
    bool GetInputDown() const;
    /// The platform the carrier stands on, or null before the first landing.
    BasePlatform* GetCurPlatform() const;
    /// The platform the carrier is jumping to, from the jump's start to its landing; null otherwise.
    BasePlatform* GetJumpTarget() const { return _jumpTarget.Get(); }
    /// True once the carrier has gone under the water line (the level is lost).
    bool IsSunk() const { return _isOver; }
    /// Scripted aiming (the tutorial): `isShow` true shows the arrow, turns it along the drag vector `dir`
    /// (screen pixels) and highlights the neighbour at its heading; false turns it, hides it, and clears
    /// the highlight of the neighbour at the heading.
    void Select(const glm::vec3& dir, bool isShow);
    /// Leaves the current platform for `targetPlatform` (not null) along an arc.
    void Jump(BasePlatform* targetPlatform);

private:
    void Control();
    void DestoryPlatfrom(BasePlatform* curPlatform, BasePlatform* exceptPlatfrom);
    void Landed(BasePlatform* target);
    void TouchPlatform(th::Node& other);
    void LandOn(BasePlatform& platform);
    void AttackBoss();
    Pointer* GetPointer() const;
    void SetPointerActive(bool active);

    /// The platform the carrier stands on; normally empty in the editor.
    th::Ref<BasePlatform> curPlatform;
    th::Ref<BasePlatform> _jumpTarget;
    bool _isDown = false;
    th::Ref<PeopleTroops> _peopleTroops;
    th::Ref<CarrierGround> _ground;
    /// Screen pixels: the pointer at the accepted press.
    glm::vec3 centerPos{0.0f};
    bool _isOver = false;
    /// The state was `Start` at the previous frame step.
    bool _wasStart = false;
    /// The state became `Start` in this frame.
    bool _startedThisFrame = false;
};

}  // namespace game
