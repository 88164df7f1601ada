/*
 * Turns pointer drags into jumps from platform to platform and ends the game when the crowd sinks.
 * `Update` runs `Control`, where a press starts an aim, a drag turns the arrow and a release looks
 * up the neighbour at the arrow's angle for `Jump`. The jump tween's completion calls `Landed`,
 * while the first platform of a level comes in through `TouchPlatform`. Both go through `LandOn`,
 * whose callback sets `isCanOperated`, which `Jump` had cleared. Until `Landed` runs,
 * `curPlatform` still refers to the platform that was left.
 */
#include "game/control/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/platform/Log.h"
#include "engine/tween/TweenManager.h"
#include "game/control/CameraFollow.h"
#include "game/control/CarrierGround.h"
#include "game/control/Pointer.h"
#include "game/core/Data.h"
#include "game/core/GameManager.h"
#include "game/core/GameState.h"
#include "game/core/LevelManager.h"
#include "game/encounters/Boss.h"
#include "game/encounters/MultipleArea.h"
#include "game/platforms/BasePlatform.h"
#include "game/platforms/BossPlatfrom.h"
#include "game/platforms/Platform.h"
#include "game/services/DevKeys.h"
#include "game/services/HapticTypes.h"
#include "game/services/VibratorManager.h"
#include "game/troops/Footing.h"
#include "game/troops/PeopleTroops.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

// A drag must be longer than this to show the arrow, and a release without the arrow never jumps.
constexpr float kShowArrowPixels = 10.0f;
constexpr float kMinArcHeight = 1.2f;
constexpr float kSunkDepth = -1.0f;

void Haptic() {
    VibratorManager::Trigger(static_cast<int32_t>(HapticTypes::LightImpact));
}

std::string PositionText(const glm::vec3& p) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return buffer;
}

}  // namespace

void Player::Describe(th::Schema<Player>& s) {
    s.Field("curPlatform", &Player::curPlatform)
        .Doc("normally empty: the first platform touched becomes current");
    s.Field("pointer", &Player::pointer).Doc("the aim arrow's node, with Pointer and ShootPoint");
    s.Field("isCanOperated", &Player::isCanOperated)
        .Doc("whether the player may aim before the first landing");
}

void Player::Awake() {
    _peopleTroops = GetComponent<PeopleTroops>();
    _isOver = false;
    _ground = GetComponent<CarrierGround>();
    if (CarrierGround* ground = _ground.Get()) {
        th::Ref<Player> self(this);
        // The ground query and the physics contacts share `TouchPlatform`; whichever reports first
        // sets the platform and later reports are ignored.
        ground->onFirstGround = [self](th::Node& platform) {
            if (Player* player = self.Get()) {
                player->TouchPlatform(platform);
            }
        };
    }
}

void Player::Start() {
    if (PeopleTroops* troops = _peopleTroops.Get()) {
        troops->AssembleToCenter();
    }
    _isDown = false;
}

void Player::Update() {
    const bool wasStart = _wasStart;
    // Stored before the early return, so that leaving the start state and entering it again counts
    // as a fresh start.
    _wasStart = GameState::IsStateStart();
    if (!_wasStart) {
        return;
    }
    // Play starts from a press on the UI (the guide page or a page's button), which closes that page
    // earlier in this same frame: that press is not over the UI any more, but it is no aim either.
    _startedThisFrame = !wasStart;
    if (isCanOperated) {
        Control();
    }
    // A platform that gives way takes the crowd down with it: from then on the soldiers ride the carrier,
    // which follows the platform into the water.
    if (auto* sinking = dynamic_cast<Platform*>(curPlatform.Get()); sinking && sinking->IsSinking()) {
        // The `IsRiding` test keeps the switch from being repeated on every frame of the sinking.
        if (PeopleTroops* troops = _peopleTroops.Get(); troops && !troops->IsRiding()) {
            troops->SetRiding(true);
        }
    }
    LevelManager* levels = LevelManager::Instance();
    const th::Node* water = levels ? levels->waterHorizontalLine.Get() : nullptr;
    if (!water || _isOver) {
        return;
    }
    const float below = GetTransform().Position().y - water->GetTransform().Position().y;
    // With the water at -2.0 and the carrier at -3.2, `below` is -1.2 and the game is lost.
    // `_isOver` is set first, so this block runs once.
    if (below <= kSunkDepth) {
        _isOver = true;
        if (GameManager* manager = GameManager::Instance()) {
            if (CameraFollow* follow = manager->GetCameraFloFollow()) {
                follow->StopFollow();
            }
        }
        if (PeopleTroops* troops = _peopleTroops.Get()) {
            troops->DropWater();
        }
        GameState::GameOver();
    }
}

// A key shortcut: Q gives the attack order again while the crowd stands on a platform of type
// Boss.
void Player::LateUpdate() {
    if (!DevKeys::KeyDown(GetScene().GetInput(), th::Key::Q)) {
        return;
    }
    BasePlatform* cur = curPlatform.Get();
    if (cur && cur->GetCurPlatformType() == PlatformType::Boss) {
        AttackBoss();
    }
}

void Player::OnCollisionEnter(const th::Collision& collision) {
    TouchPlatform(collision.GetNode());
}

// Contacts arrive here when a trigger is involved and as collisions otherwise; both mean the same
// to the player.
void Player::OnTriggerEnter(th::Collider& other) {
    TouchPlatform(other.GetNode());
}

bool Player::GetInputDown() const {
    // Also true while operation is locked, so the guide's countdown holds during a flight as it
    // does under a finger.
    return _isDown || !isCanOperated;
}

BasePlatform* Player::GetCurPlatform() const {
    return curPlatform.Get();
}

// Lets the guide aim without a press. It leaves `_isDown` and the member `isShow` (hidden here by
// the parameter) alone, so a later release cannot turn a demonstrated aim into a jump.
void Player::Select(const glm::vec3& dir, bool isShow) {
    Pointer* arrow = GetPointer();
    BasePlatform* cur = curPlatform.Get();
    if (isShow) {
        SetPointerActive(true);
        if (arrow && arrow->mDir.HasListeners()) {
            arrow->mDir.Invoke(dir);
        }
        // The angle is read only after the direction was sent, so that the lookup uses this call's
        // heading.
        if (cur && arrow) {
            arrow->ShowTarget(cur->GetPlatformByAngle(arrow->angle) != nullptr);
        }
        return;
    }
    // Turned while still on, so the heading is fresh for clearing the highlight.
    if (arrow && arrow->mDir.HasListeners()) {
        arrow->mDir.Invoke(dir);
    }
    SetPointerActive(false);
    if (cur && arrow) {
        if (BasePlatform* selected = cur->GetPlatformByAngle(arrow->angle)) {
            selected->RestSelect();
        }
    }
}

void Player::Jump(BasePlatform* targetPlatform) {
    if (!targetPlatform) {
        th::Log::Error("Player '" + GetNode().Name() + "': Jump without a target platform");
        return;
    }
    if (BasePlatform* cur = curPlatform.Get()) {
        cur->Exit();
        // Runs while `cur` is still the current platform, because the neighbours to remove are
        // those of the platform being left.
        DestoryPlatfrom(cur, targetPlatform);
    }
    // Locks the controls for the flight; they open again when the target platform calls back from
    // `Land`.
    isCanOperated = false;
    _jumpTarget = targetPlatform;
    if (CarrierGround* ground = _ground.Get()) {
        // Has to precede the tween: otherwise the ground component would put the carrier back on
        // the old platform in its `LateUpdate`.
        ground->SetAirborne(true);
    }
    if (PeopleTroops* troops = _peopleTroops.Get()) {
        troops->SetRiding(true);
        troops->Jump();
        // The soldiers a gate on the target will add are made during the flight, not in the landing's
        // frame.
        if (auto* platform = dynamic_cast<Platform*>(targetPlatform)) {
            if (const MultipleArea* gate = platform->_multipleArea.Get()) {
                troops->Expect(gate->Result(troops->GetBaseCount()));
            }
        }
    }
    // The arc clears the larger of a fixed hop and the height difference to the platform as it is now.
    const float rise = std::fabs(targetPlatform->GetTransform().Position().y - GetTransform().Position().y);
    // A platform 3 m higher or lower gives a power of 3; one only 0.4 m away in height gives the
    // minimum of 1.2.
    const float power = std::max(kMinArcHeight, rise);
    // Both objects are held as `Ref` and looked up on completion, since either may be destroyed
    // during the flight.
    th::Ref<Player> self(this);
    th::Ref<BasePlatform> target(targetPlatform);
    GetScene()
        .Service<th::TweenManager>()
        .Jump(&GetNode(), targetPlatform->targetPos, power, 1, Data::JumpDuration)
        .SetEase(th::Ease::Linear)
        .OnComplete([self, target] {
            Player* player = self.Get();
            if (!player) {
                return;
            }
            if (BasePlatform* landed = target.Get()) {
                player->Landed(landed);
            } else {
                th::Log::Error("Player '" + player->GetNode().Name() +
                               "': the jump target was removed mid-jump");
            }
        });
}

// Press, drag and release are handled in this order within one call, so a press and release that
// fall in the same frame are still paired and leave no aim open.
void Player::Control() {
    const th::Input& input = GetScene().GetInput();
    const glm::vec3 position(input.PointerPosition(), 0.0f);

    // Press: only one outside the UI starts an aim; one over the UI is never seen, even when dragged off.
    if (input.GetPointerDown() && !_startedThisFrame) {
        UIManager* ui = UIManager::Instance();
        if (!ui || !ui->isRaycastUI()) {
            _isDown = true;
            centerPos = position;
            Haptic();
            if (PeopleTroops* troops = _peopleTroops.Get()) {
                troops->JumpWaitting(true);
            }
        }
    }

    Pointer* arrow = GetPointer();
    BasePlatform* cur = curPlatform.Get();

    // Drag: the arrow appears past the threshold and stays until release, even back at the press point.
    if (_isDown) {
        const glm::vec3 d = position - centerPos;
        const float length = glm::length(d);
        // A zero vector has no direction, so the arrow keeps its last heading when the finger is
        // back at the press point.
        if (length > 0.0f) {
            // The bound is exclusive: a drag of 6 by 8 pixels is exactly 10 long and does not show
            // the arrow yet.
            if (length > kShowArrowPixels && !isShow) {
                SetPointerActive(true);
                isShow = true;
            }
            if (arrow && arrow->mDir.HasListeners()) {
                arrow->mDir.Invoke(d);
            }
        }
        // Every held frame, so the neighbour at the last heading lights up before the finger moves.
        if (cur && arrow) {
            arrow->ShowTarget(cur->GetPlatformByAngle(arrow->angle) != nullptr);
        }
    }

    // Release: a jump only when the arrow was shown and a neighbour lies at its heading.
    if (input.GetPointerUp() && _isDown) {
        // Hides the arrow's node only; the component fetched above still supplies the angle for
        // the lookup below.
        SetPointerActive(false);
        const bool shown = isShow;
        _isDown = false;
        PeopleTroops* troops = _peopleTroops.Get();
        if (shown) {
            BasePlatform* target = (cur && arrow) ? cur->GetPlatformByAngle(arrow->angle) : nullptr;
            if (troops) {
                // Takes back the `JumpWaitting(true)` of the press, before `Jump` gives the troops
                // their next order.
                troops->JumpWaitting(false);
            }
            if (target) {
                Jump(target);
            }
        } else if (troops) {
            // A tap that never showed the arrow must take the waiting state back too.
            troops->JumpWaitting(false);
        }
        isShow = false;
        Haptic();
    }
}

// With neighbours A, B and C and a jump to B, A and C get `DestoryThis` and B is spared. The
// parameter `curPlatform` hides the member.
void Player::DestoryPlatfrom(BasePlatform* curPlatform, BasePlatform* exceptPlatfrom) {
    for (const th::Ref<BasePlatform>& neighbour : curPlatform->GetPlatforms()) {
        BasePlatform* platform = neighbour.Get();
        if (platform && platform != exceptPlatfrom) {
            platform->DestoryThis();
        }
    }
}

void Player::Landed(BasePlatform* target) {
    _jumpTarget.Reset();
    if (CarrierGround* ground = _ground.Get()) {
        // Hands the carrier from the finished tween back to the ground component, which follows
        // the platform from here on.
        ground->StandOn(target->GetNode());
    }
    if (PeopleTroops* troops = _peopleTroops.Get()) {
        // Riding ends before the new footing is set, reversing what `Jump` switched on at
        // take-off.
        troops->SetRiding(false);
        troops->SetFooting(Footing::Of(target->GetNode()));
    }
    LandOn(*target);
    Haptic();
    // Must be set before `AttackBoss`, which takes the boss from `curPlatform`.
    curPlatform = target;
    th::Log::Info("-------------------执行攻打Boss----------------->" +
                  PositionText(GetTransform().Position()));
    if (target->GetCurPlatformType() == PlatformType::Boss) {
        AttackBoss();
    }
}

void Player::TouchPlatform(th::Node& other) {
    // Once a platform is current, contacts change nothing; platforms brushed in flight are ignored
    // and only `Landed` moves the crowd on.
    if (curPlatform || !other.CompareTag("Platform")) {
        return;
    }
    BasePlatform* platform = other.GetComponent<BasePlatform>();
    if (!platform) {
        return;
    }
    // Set before the calls below, so that a repeated report of the same platform returns at the
    // guard above.
    curPlatform = platform;
    // Skipped when the ground component already stands on this node, as it may when the report
    // came from it.
    if (CarrierGround* ground = _ground.Get(); ground && ground->Ground() != &other) {
        ground->StandOn(other);
    }
    if (PeopleTroops* troops = _peopleTroops.Get()) {
        troops->SetFooting(Footing::Of(other));
    }
    LandOn(*platform);
}

void Player::LandOn(BasePlatform& platform) {
    th::Ref<Player> self(this);
    // The platform decides when to call back, and the player cannot aim until it does. The `Ref`
    // covers a player destroyed in the meantime.
    platform.Land(_peopleTroops.Get(), [self] {
        if (Player* player = self.Get()) {
            player->isCanOperated = true;
        }
    });
}

void Player::AttackBoss() {
    // The cast gives null both for no current platform and for one of another type, so one test
    // covers the two.
    auto* boss = dynamic_cast<BossPlatfrom*>(curPlatform.Get());
    PeopleTroops* troops = _peopleTroops.Get();
    if (!boss || !troops) {
        return;
    }
    if (th::Node* target = boss->boss.Get()) {
        // Nobody left to fight: the boss has won before the fight could start.
        if (troops->GetBaseCount() == 0) {
            // Checked so that a game already over is not ended a second time, for instance by the
            // shortcut key.
            if (GameState::IsStateStart()) {
                if (Boss* b = target->GetComponent<Boss>()) {
                    b->BossWin();
                }
                GameState::GameOver();
            }
            return;
        }
        troops->Attack(target);
    } else {
        th::Log::Error("BossPlatfrom '" + boss->GetNode().Name() + "': no boss to attack");
    }
}

// Null when no arrow node is set or it has no `Pointer`; callers test for that and then run
// without an arrow.
Pointer* Player::GetPointer() const {
    th::Node* node = pointer.Get();
    return node ? node->GetComponent<Pointer>() : nullptr;
}

void Player::SetPointerActive(bool active) {
    th::Node* node = pointer.Get();
    // The guide asks for the arrow on every frame of a demonstration, so the node is switched only
    // on a real change.
    if (node && node->ActiveSelf() != active) {
        node->SetActive(active);
    }
}

}  // namespace game
