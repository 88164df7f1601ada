#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/Notification.h"

namespace game {

/// Haptic feedback. `Trigger(level)` plays the `HapticTypes` pattern numbered `level` on
/// `th::Services::GetVibrationBridge()` when vibration is on.
///
/// The switch that counts is the saved setting `Data::IsVibOn`: every `Trigger` copies it into the
/// manager's own flag `VibratorEnable` first, so that flag, its stored mirror "VibratorEnable" (1 on,
/// 0 off) and the switch listeners always end equal to the saved setting. All state is static and lives
/// as long as the process; the component only loads the mirror when the scene creates it. No call
/// lets a failure of the bridge, the store or a listener escape from `Trigger`: it is logged and play
/// goes on. Main thread only.
class VibratorManager : public th::Component {
public:
    using SwitchListener = std::function<void(bool)>;

    /// Sets `VibratorEnable` from the stored mirror (on when absent), telling the listeners.
    void Awake() override;

    /// The manager's own flag (false until first set).
    static bool VibratorEnable();
    /// Sets the flag, stores 1 or 0 under "VibratorEnable", then calls every listener with `value`.
    static void VibratorEnable(bool value);

    /// Copies `Data::IsVibOn` into `VibratorEnable`, then plays the pattern of `level` (a `HapticTypes`
    /// number; other numbers play nothing) and logs "[VibratorManager]:Trigger<level>", or, when off,
    /// plays nothing and logs "[VibratorManager]:VibratorEnable==False". Not rate-limited.
    static void Trigger(int32_t level);
    /// `Trigger(level)` unless less than `interval` seconds of game time (scaled, so it stands still at
    /// time scale 0) have passed since the last trigger this let through. The clock starts at 0, and
    /// reads 0 when no scene is active.
    static void UpdateTrigger(int32_t level, float interval);

    /// True on tablets and music players: the device model name contains "Pad" or "Pod".
    static bool IsiPadOriPod();
    /// Flips `VibratorEnable`. The next `Trigger` restores the saved setting.
    static void Switch();
    /// Adds a listener (never removed), then calls every listener, old and new, with the current flag.
    /// Listeners outlive scenes: one that reaches a scene object must capture a `th::Ref`, or use the
    /// overload below.
    static void BindEvent(SwitchListener actionEvent);
    /// As above; the listener is skipped once `owner` has been destroyed.
    static void BindEvent(const th::Object* owner, SwitchListener actionEvent);

    /// Test hook: back to the process-start state (no listeners, flag off, throttle clock at 0).
    static void ResetStatics();

private:
    static inline Notification<bool> _onSwitch;
    static inline bool _vibratorEnable = false;
    // The scene clock is double; a float copy would lose precision over long sessions.
    static inline double _lastTriggerTime = 0.0;
};

}  // namespace game
