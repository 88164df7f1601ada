#pragma once

#include "engine/core/Ref.h"
#include "game/platforms/BasePlatform.h"

namespace th {
class Highlight;
class Node;
template <class T>
class Schema;
}  // namespace th

namespace game {

/// The last platform of a level, where the boss stands. It never sinks, is never removed and never
/// hands the crowd back: after landing here the troop attacks `boss` and the boss fight decides the level.
class BossPlatfrom : public BasePlatform {
public:
    /// Outline shown while this platform is the selected jump target (designer data).
    th::Ref<th::Highlight> highlightEffect;
    /// The boss standing here (designer data); the troop attacks this node after landing.
    th::Ref<th::Node> boss;

    static void Describe(th::Schema<BossPlatfrom>& s);

    /// `targetPos` = own position, `radis` = 10, type `Boss`.
    void Awake() override;
    void PlaySelectEffect(bool isPlay) override;
};

}  // namespace game
