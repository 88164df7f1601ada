#pragma once

#include <cstdint>

#include "engine/platform/VibrationBridge.h"

namespace th {

/// Vibration as gamepad rumble, for desktop play.
///
/// Rumbles the first attached game controller, opened on first use and looked for again once it is
/// unplugged. With no controller, or while SDL's game controller subsystem is not initialised, every
/// call does nothing; the bridge never initialises SDL itself (the app does, with
/// SDL_INIT_GAMECONTROLLER). Both motors run at the same strength, the amplitude 0..255 mapped onto
/// 0..0xFFFF. A controller cannot play a pattern, so a waveform becomes one rumble as long as its
/// vibrating segments (amplitude > 0) together, at the strongest of their amplitudes; `repeat` is not
/// honoured, the pattern plays once. A controller without rumble support is no failure: nothing happens
/// and nothing is thrown.
class SdlRumbleBridge : public VibrationBridge {
public:
    /// What one call asks of the motors; a zero duration or strength means no rumble.
    struct Rumble {
        uint32_t durationMs = 0;
        uint16_t strength = 0;
    };

    SdlRumbleBridge() = default;
    ~SdlRumbleBridge() override;
    SdlRumbleBridge(const SdlRumbleBridge&) = delete;
    SdlRumbleBridge& operator=(const SdlRumbleBridge&) = delete;

    void OneShot(int32_t milliseconds, int32_t amplitude) override;
    void Waveform(std::span<const int64_t> timingsMs, std::span<const int32_t> amplitudes,
                  int32_t repeat) override;

    /// `amplitude` clamped to 0..255, scaled so that 255 is 0xFFFF.
    static uint16_t MotorStrength(int32_t amplitude);
    /// The one rumble a waveform becomes (see the class notes). Negative timings count as 0; the total
    /// saturates at the largest duration SDL takes. Pairs beyond the shorter span are ignored.
    static Rumble FromWaveform(std::span<const int64_t> timingsMs, std::span<const int32_t> amplitudes);

private:
    void Play(Rumble rumble);

    int32_t instanceId_ = -1;  ///< the controller this bridge opened; ids are never reused by SDL
};

}  // namespace th
