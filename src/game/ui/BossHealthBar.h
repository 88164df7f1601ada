#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace th {
class Image;
class Node;
class Text;
template <class T>
class Schema;
}  // namespace th

namespace game {

class Boss;

/// The boss's health on the HUD: `frame` (the bar with its backing) is on from the first contact of the
/// fight until the boss is gone, and `fill` (a filled image) shows the health left as a fraction of the
/// health the boss had when the bar first saw it, so the bar shrinks with every hit. `title` reads
/// "BOSS 23/30" during the fight (the health left, whole, as shown over the boss, and the health the
/// bar first saw) and "DEFEATED" once the boss has died.
///
/// The bar looks for the level's boss when it has none, at most every half second of frames, so a level
/// without a boss costs one scene search per 30 frames. Missing references are logged at creation; the
/// bar then shows nothing.
class BossHealthBar : public th::Component {
public:
    th::Ref<th::Node> frame;
    th::Ref<th::Image> fill;
    th::Ref<th::Text> title;

    static void Describe(th::Schema<BossHealthBar>& s);

    void Awake() override;
    void LateUpdate() override;

    /// The fraction shown, 0..1 (1 before any boss is seen).
    float Shown() const { return _shown; }

private:
    void Show(bool on);

    th::Ref<Boss> _boss;
    float _fullHp = 0.0f;
    float _shown = 1.0f;
    int _searchWait = 0;
    int32_t _fullShown = 0;
    int32_t _titleHp = -1;
};

}  // namespace game
