/*
 * Makes a platform's height follow its load. Landing, fight end and jump-off each lead to
 * `UpdateDepth`, which only sets a target height; `Update` then eases the platform there and
 * checks its actual height against the sinking margin. Past that margin a physics body takes over
 * until the node is destroyed. `Awake` must have measured the height above the water first, since
 * each later depth is a multiple of the scale derived from it.
 */
#include "game/platforms/Platform.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/MathUtil.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/render/Highlight.h"
#include "engine/ui/Text.h"
#include "game/core/LevelManager.h"
#include "game/encounters/Diamond.h"
#include "game/encounters/EnemyGroup.h"
#include "game/encounters/MultipleArea.h"
#include "game/platforms/BasePlatformSchema.h"
#include "game/services/PoolMananger.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"
#include "game/ui/ShowText.h"
#include "game/ui/TextModeEffect.h"

namespace game {

namespace {

constexpr double kFirstCountDelay = 0.2;
/// Fractions of one soldier's depth c: the resting offset above the load level, and the height above the
/// water line below which the platform gives way.
constexpr float kRestOffset = 0.2f;
// Must stay below `kRestOffset`: a platform at exactly full load rests 0.2 c above the water and
// would otherwise sink.
constexpr float kSinkMargin = 0.1f;
constexpr float kArrival = 0.01f;
constexpr float kRippleAbove = 0.2f;
constexpr float kPoppleAbove = 0.02f;
constexpr float kSunkDrop = 2.0f;
constexpr float kRemoveDepth = 10.0f;

}  // namespace

void Platform::Describe(th::Schema<Platform>& s) {
    DescribeBase(s);
    s.Field("maxVolume", &Platform::maxVolume).Positive().Doc("小人承载量: soldiers carried afloat");
    s.Field("horizontalLine", &Platform::horizontalLine)
        .Doc("水平线: the water surface; empty: the level manager's");
    s.Field("showText", &Platform::showText).Doc("the load label; empty: the first one below the platform");
}

void Platform::Awake() {
    th::Node& node = GetNode();
    if (!showText) {
        showText = node.GetComponentInChildren<ShowText>();
    }
    highlightEffect = node.GetComponentInChildren<th::Highlight>();
    textModeEffect = node.GetComponentInChildren<TextModeEffect>();
    _multipleArea = node.GetComponentInChildren<MultipleArea>();
    _enemyGroup = node.GetComponentInChildren<EnemyGroup>();
    _diamond = node.GetComponentInChildren<Diamond>();
    curPlatformType = PlatformType::Normal;

    const th::Transform& transform = GetTransform();
    // Mean of the two horizontal local scales: 4 and 6 give a radius of 5.
    radis = (transform.LocalScale().x + transform.LocalScale().z) / 2.0f;

    if (!horizontalLine) {
        // Level templates cannot point at the scene's water line; the level manager holds it.
        if (const LevelManager* levels = GetScene().FindFirst<LevelManager>()) {
            horizontalLine = levels->waterHorizontalLine;
        }
        if (!horizontalLine) {
            th::Log::Error("Platform '" + node.Name() +
                           "': no water line; the water surface is taken at height 0");
        }
    }
    // Needs the water line resolved above. A platform 2 units over the water with `maxVolume` 10
    // gets a scale of 0.2 per soldier.
    height = transform.Position().y - WaterHeight();
    if (maxVolume > 0) {
        countWithHeightScale = height / static_cast<float>(maxVolume);
    } else {
        // Only a platform built by code can get here: designer data with maxVolume <= 0 is refused at load.
        th::Log::Error("Platform '" + node.Name() + "': maxVolume must be positive, got " +
                       std::to_string(maxVolume));
        countWithHeightScale = 0.0f;
    }
    targetPos = transform.Position();
    waterRipple = node.Find("shuiwenCircle");
}

void Platform::Start() {
    GetScene().Timers().After(kFirstCountDelay, this, [this] { FirstCount(); });
    isSelect = false;
    // `Land` has to come after this, or the landing is forgotten and `GetPlatformByAngle` returns
    // null.
    _isLand = false;
    PlaceRipple();
}

void Platform::Update() {
    th::Transform& transform = GetTransform();
    const float water = WaterHeight();
    const float c = countWithHeightScale;
    if (_isFloat) {
        // The share of the remaining distance covered this frame: 0.1 s closes a tenth of it. The
        // upper limit keeps a long frame from overshooting the target.
        const float step = std::clamp(static_cast<float>(GetScene().GetTime().DeltaTime()), 0.0f, 1.0f);
        glm::vec3 position = transform.Position();
        position += (targetPos - position) * step;
        // Easing by a share of the distance only creeps closer, so the last hundredth is snapped
        // and the movement ends.
        if (glm::distance(position, targetPos) <= kArrival) {
            position = targetPos;
            _isFloat = false;
        }
        transform.SetPosition(position);
        PlaceRipple();
        // Tests the height reached, not the target, so an overloaded platform visibly settles
        // before it gives way. With a scale of 0.2 the limit is 0.02 above the water.
        if (position.y - water < kSinkMargin * c) {
            if (EnemyGroup* enemies = _enemyGroup.Get()) {
                enemies->DropWater();
            }
            // Stops the easing, which would otherwise overwrite the position the physics body is
            // now changing.
            _isFloat = false;
            if (!GetComponent<th::Rigidbody>()) {
                GetNode().AddComponent<th::Rigidbody>();
            }
            _isDistory = true;
            // Stays set after `_isDistory` is cleared on removal, so `IsSinking` keeps answering
            // true.
            _hasSunk = true;
            HideWorldLabels();
        }
    }
    // Stands outside the floating branch because `_isFloat` is already off during the fall.
    // Clearing the flag first keeps the removal from being requested again.
    if (_isDistory && transform.Position().y < water - kRemoveDepth) {
        _isDistory = false;
        GetScene().Destroy(&GetNode());
    }
}

void Platform::HideWorldLabels() {
    std::vector<th::Text*> texts;
    GetNode().GetComponentsInChildren<th::Text>(texts, true);
    for (th::Text* text : texts) {
        if (text->IsWorldSpace()) {
            text->SetEnabled(false);
        }
    }
}

void Platform::Exit() {
    // `_peopleTroops` still points at the troop after the jump, so this flag is what keeps later
    // counts from including it.
    _hasCrowd = false;
    UpdateDepth(0);
}

void Platform::DestoryThis() {
    HideWorldLabels();
    _isFloat = true;
    const glm::vec3 position = GetTransform().Position();
    // Only sets a target 2 units under the water, straight below. `Update` crosses the sinking
    // margin on the way down and does the rest.
    targetPos = glm::vec3(position.x, WaterHeight() - kSunkDrop, position.z);
}

void Platform::PlaySelectEffect(bool isPlay) {
    if (th::Highlight* highlight = highlightEffect.Get()) {
        highlight->SetOn(isPlay);
    }
    if (TextModeEffect* text = textModeEffect.Get()) {
        text->Shoke(isPlay);
    }
}

void Platform::FirstCount() {
    curCount = ScansPeopleNumber();
    ShowCount(curCount);
    UpdateDepth(curCount);
}

void Platform::CheackAll() {
    PeopleTroops* troops = _peopleTroops.Get();
    if (!troops) {
        curCount = ScansPeopleNumber();
    } else {
        // Must precede any scan, which leaves the crowd out while this is false.
        _hasCrowd = true;
        if (Diamond* diamond = _diamond.Get()) {
            diamond->PickUp();
        }
        // The gate multiplies before the load is taken, so the soldiers it adds weigh on the
        // platform too.
        if (MultipleArea* gate = _multipleArea.Get()) {
            troops->MultiplePeople(gate->GetMultipleResult(troops->GetBaseCount()));
        }
        curCount = static_cast<int32_t>(troops->peoples.size());
        if (_enemyGroup) {
            // Replaces `curCount` with both sides' living soldiers and leaves `callBack` to
            // `OnFightEnd`.
            EnemyGropPlane(troops);
        } else if (curCount <= maxVolume && callBack) {
            callBack();
        }
    }
    ShowCount(curCount);
    UpdateDepth(curCount);
}

void Platform::EnemyGropPlane(PeopleTroops* peopleTroops) {
    EnemyGroup* enemies = _enemyGroup.Get();
    if (!enemies) {
        return;
    }
    // The fight may outlast the platform; a reference lets the callback find it gone and do
    // nothing.
    th::Ref<Platform> self(this);
    // Set before `Attack`, so that a fight ending within that call is not marked as running
    // afterwards.
    _isFighting = true;
    enemies->Attack(peopleTroops, [self] {
        if (Platform* platform = self.Get()) {
            platform->OnFightEnd();
        }
    });
    curCount = ScansPeopleNumber();
}

int32_t Platform::ScansPeopleNumber() {
    peoples.clear();
    // The two lists are disjoint and neither holds a soldier twice.
    auto add = [this](People* people) {
        if (people && people->IsLive()) {
            peoples.emplace_back(people);
        }
    };
    if (EnemyGroup* enemies = _enemyGroup.Get()) {
        for (const th::Ref<People>& enemy : enemies->Peoples()) {
            add(enemy.Get());
        }
    }
    if (PeopleTroops* troops = _peopleTroops.Get(); troops && _hasCrowd) {
        for (const th::Ref<People>& soldier : troops->peoples) {
            add(soldier.Get());
        }
    }
    return static_cast<int32_t>(peoples.size());
}

void Platform::UpdateDepth(int32_t count) {
    count = std::max(count, 0);
    curCount = count;
    ShowCount(count);
    // Fight allowance: an overloaded platform holds at full load while the expected survivors fit.
    // The label above keeps the real count.
    PeopleTroops* troops = _peopleTroops.Get();
    EnemyGroup* enemies = _enemyGroup.Get();
    if (curCount > maxVolume && enemies && troops && _isFighting) {
        // Assumes soldiers fall one for one. With `maxVolume` 10, 18 against 12 leaves 6, so the
        // load is held at 10; 25 against 12 leaves 13, so the full 37 counts and the platform
        // sinks.
        const int64_t survivors = std::llabs(static_cast<int64_t>(troops->peoples.size()) -
                                             static_cast<int64_t>(enemies->enemyCount));
        if (survivors <= maxVolume) {
            curCount = maxVolume;
        }
    }
    // Widened: the difference of two 32-bit values need not fit in 32 bits.
    const int64_t spare = static_cast<int64_t>(maxVolume) - static_cast<int64_t>(curCount);
    // With a scale of 0.2, `maxVolume` 10 and load 4, the depth is 1.2 and the target 1.24 above
    // the water. Overload makes it negative.
    depth = countWithHeightScale * static_cast<float>(spare);
    targetPos.y = WaterHeight() + depth + kRestOffset * countWithHeightScale;
    _isFloat = true;
    PlayWaterPopple();
}

void Platform::PlayWaterPopple() {
    PoolMananger* pool = PoolMananger::instance.Get();
    if (!pool) {
        return;
    }
    const glm::vec3 position = GetTransform().Position();
    // Facing up: the ripple lies flat on the water. A pool with none free gives nothing, and that is fine.
    pool->SpawnFromPool("poppleEffect", glm::vec3(position.x, WaterHeight() + kPoppleAbove, position.z),
                        th::LookRotation(th::kUp, -th::kForward));
}

void Platform::OnFightEnd() {
    // The allowance was for the fight only: survivors the platform cannot carry now sink it.
    _isFighting = false;
    PeopleTroops* troops = _peopleTroops.Get();
    if (troops) {
        troops->AssembleToCenter();
    }
    curCount = ScansPeopleNumber();
    // With 12 survivors on a capacity of 10, `callBack` is not run and the target becomes 1.8 c
    // below the water.
    if (curCount <= maxVolume && callBack) {
        callBack();
    }
    ShowCount(curCount);
    UpdateDepth(curCount);
}

float Platform::WaterHeight() const {
    const th::Node* line = horizontalLine.Get();
    // Read afresh on each call, so a water line that moves is followed at the next use.
    return line ? line->GetTransform().Position().y : 0.0f;
}

void Platform::PlaceRipple() {
    th::Node* ripple = waterRipple.Get();
    if (!ripple) {
        return;
    }
    const glm::vec3 position = GetTransform().Position();
    // The ring is a child and moves with the platform, so its world height is set again after each
    // floating step to keep it on the surface.
    ripple->GetTransform().SetPosition(glm::vec3(position.x, WaterHeight() + kRippleAbove, position.z));
}

void Platform::ShowCount(int32_t count) {
    if (ShowText* label = showText.Get()) {
        label->changeValue.Invoke(static_cast<float>(count), static_cast<float>(maxVolume));
    }
}

}  // namespace game
