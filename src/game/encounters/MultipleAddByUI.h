#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace th {
class Collider;
}  // namespace th

namespace game {

class MultipleUI;
class Player;

/// The trigger volume of a bonus pin meter in a level. The first time the carrier (tag "Player") enters
/// it, the world freezes (time scale 0) and the scene's meter (`UIManager::multipleUi`) starts; the first
/// press after that stops the pin, the crowd gains the bonus as new soldiers, an "upEffect" bursts at the
/// carrier (skipped when the pool has none free), the time scale returns to 1 and the trigger switches
/// its own node off for good.
///
/// A scene without a meter is logged at creation; the trigger then never starts.
class MultipleAddByUI : public th::Component {
public:
    /// Takes the scene's meter.
    void Awake() override;
    /// Stops the meter on the first press while it runs.
    void Update() override;
    void OnTriggerEnter(th::Collider& other) override;

private:
    /// Hands the meter's bonus `n` to the crowd and lets the world run again.
    void AddBonus(int32_t n);

    th::Ref<MultipleUI> _multipleUi;
    th::Ref<Player> _player;
    bool _isClose = false;
    bool _isTrigger = false;
};

}  // namespace game
