#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "game/platforms/BasePlatform.h"

namespace th {
class Collider;
class Highlight;
class Node;
template <class T>
class Schema;
}  // namespace th

namespace game {

class Diamond;
class EnemyGroup;
class MultipleArea;
class People;
class PeopleTroops;
class ShowText;
class TextModeEffect;

/// An ordinary platform floating in the water. It carries up to `maxVolume` soldiers and floats lower
/// the more it carries; its resting height above the water line is (`maxVolume` - load + 0.2) x c, with
/// c = `height` / `maxVolume`. Once it is less than 0.1 x c above the water line it gets a physics body,
/// falls, and is destroyed 10 units below the line.
///
/// On landing it runs its content check, in this order: diamond, multiplier gate, load count, enemy
/// group; it invokes the lander's `callBack` only when it can carry the crowd (after a won fight when it
/// has enemies). Its contents are the first component of each kind on its node or below it.
class Platform : public BasePlatform {
public:
    /// Soldiers carried afloat, > 0 (refused at load otherwise). "小人承载量"
    int32_t maxVolume = 10;
    /// The load last counted. "当前承载量"
    int32_t curCount = 0;
    /// Its world height is this platform's water surface. When empty, the level manager's
    /// `waterHorizontalLine` serves. "水平线"
    th::Ref<th::Node> horizontalLine;
    /// World units above `horizontalLine` at creation. "高度"
    float height = 0.0f;
    /// The load label; found below the platform when not set.
    th::Ref<ShowText> showText;
    /// The ripple ring at the water line: the child named "shuiwenCircle" (may be missing).
    th::Ref<th::Node> waterRipple;
    /// World units one soldier lowers the platform: `height` / `maxVolume`.
    float countWithHeightScale = 0.0f;
    /// World units above the full-load level: c x (`maxVolume` - `curCount`).
    float depth = 0.0f;
    th::Ref<th::Highlight> highlightEffect;
    th::Ref<TextModeEffect> textModeEffect;
    th::Ref<MultipleArea> _multipleArea;
    th::Ref<EnemyGroup> _enemyGroup;
    th::Ref<Diamond> _diamond;
    /// The living soldiers found by the last count, in query order.
    std::vector<th::Ref<People>> peoples;
    /// True while the platform falls for good.
    bool _isDistory = false;
    /// True while the platform moves toward `targetPos`.
    bool _isFloat = false;

    /// True once the platform has given way (it falls for good, or has fallen).
    bool IsSinking() const { return _isDistory || _hasSunk; }
    /// True while the enemy group here fights the crowd.
    bool IsFighting() const { return _isFighting; }

    static void Describe(th::Schema<Platform>& s);

    void Awake() override;
    /// Schedules the first count 0.2 s later (`FirstCount`), clears the selection flags, places the ripple
    /// ring.
    void Start() override;
    /// Floating toward `targetPos`, the sinking margin, and removal once fallen.
    void Update() override;

    void Exit() override;
    void DestoryThis() override;
    void PlaySelectEffect(bool isPlay) override;
    /// The content check of a landing; it runs once per landing. Before any landing it only counts.
    void CheackAll() override;
    /// The count shortly after the level starts: whoever stands here (enemies, or the crowd on the start
    /// platform) sets the label and the floating height. It never runs a landing's content check again.
    void FirstCount();

    /// Starts the fight of the enemy group on this platform and counts everybody on it.
    void EnemyGropPlane(PeopleTroops* peopleTroops);
    /// The living soldiers standing on this platform: the enemies of its group and, from the content
    /// check of a landing until the crowd jumps off, the crowd; in that order, into `peoples`. The count
    /// comes from who is here by the rules, not from where each body happens to be in this frame, so it
    /// is the same whatever the jump that brought the crowd.
    int32_t ScansPeopleNumber();
    /// The floating rule: sets `curCount` (negative counts as 0), the label, and the new `targetPos`.
    /// While a fight runs here, an overload is held at full load when the expected survivors fit.
    void UpdateDepth(int32_t count);
    /// A "poppleEffect" from the pool at the water line under the platform; none free: nothing.
    void PlayWaterPopple();

private:
    /// The crowd has won the fight on this platform.
    void OnFightEnd();
    /// World height of the water surface under this platform.
    float WaterHeight() const;
    void PlaceRipple();
    /// Its load label, gate sign and enemy count leave with it: drawn over the 3D picture, they would
    /// otherwise float on the water once it has gone under.
    void HideWorldLabels();
    void ShowCount(int32_t count);

    /// The crowd stands here: from the content check of its landing until it jumps off.
    bool _hasCrowd = false;
    bool _isFighting = false;
    bool _hasSunk = false;
};

}  // namespace game
