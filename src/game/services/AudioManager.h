#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Schema.h"
#include "game/core/Notification.h"
#include "game/services/BGMManager.h"
#include "game/services/SFXManager.h"

namespace game {

/// The sound service: the global sound switch and the entry point for playing sounds.
///
/// The switch is stored under "SoundOn" (1 on, 0 off; on when absent) and works by volume alone: off
/// sets both players' outputs to volume 0, on to 1, so music switched off keeps running unheard and
/// is heard again at once when switched back on. The switch and its listeners are static and live as
/// long as the process; the facade (`Instance`, the last `AudioManager` created) belongs to the scene.
/// Its players must have found their outputs before it is created, so in the scene they come first.
/// Main thread only.
class AudioManager : public th::Component {
public:
    using SwitchListener = std::function<void(bool)>;

    th::Ref<SFXManager> sfxManager;  ///< the sound-effect player (scene reference)
    th::Ref<BGMManager> bgmManager;  ///< the music player (scene reference)

    static void Describe(th::Schema<AudioManager>& s);

    /// Becomes the facade, then applies the stored switch: `SoundOn("SoundOn" == 1)`.
    void Awake() override;

    /// The switch (false until first set).
    static bool SoundOn();
    /// Sets the switch, stores 1 or 0 under "SoundOn", sets the volume of the facade's sound-effect
    /// output and then of its music output to 1.0 or 0.0, then calls every listener with `value`.
    /// Players that are missing are skipped.
    static void SoundOn(bool value);
    /// Flips the switch.
    static void Switch();

    /// Sound effect `index` through the facade's sound-effect player; without one, nothing plays and a
    /// warning is logged.
    static void PlaySFX(int32_t index);
    /// Music track `index` through the facade's music player; without one, nothing plays and a warning
    /// is logged.
    static void PlayBgm(int32_t index);

    /// Adds a listener (never removed), then calls every listener, old and new, with the current switch.
    /// Listeners outlive scenes: one that reaches a scene object must capture a `th::Ref`, or use the
    /// overload below.
    static void BindEvent(SwitchListener actionEvent);
    /// As above; the listener is skipped once `owner` has been destroyed.
    static void BindEvent(const th::Object* owner, SwitchListener actionEvent);

    /// Test hook: back to the process-start state (no facade, no listeners, switch off).
    static void ResetStatics();

private:
    static inline th::Ref<AudioManager> Instance;
    static inline Notification<bool> OnSwitch;
    static inline bool _soundon = false;
};

}  // namespace game
