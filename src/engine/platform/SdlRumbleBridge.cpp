/*
 * Reduces a one-shot or a waveform to a single duration and strength and plays it on one
 * controller. Both entry points end in the same play step, which drops an empty rumble before any
 * controller is searched for or opened. The controller is remembered by its instance id, which the
 * search sets or resets and the destructor uses to close it.
 */
#include "engine/platform/SdlRumbleBridge.h"

#include <SDL.h>

#include <algorithm>
#include <limits>
#include <string>

#include "engine/platform/Log.h"

namespace th {
namespace {

/// The controller this bridge holds open, or the first attached one, opened now; null when there is none.
SDL_GameController* FindController(int32_t& instanceId) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        return nullptr;
    }
    if (instanceId >= 0) {
        // Looked up by id rather than kept as a pointer: quitting the subsystem frees every controller.
        SDL_GameController* held = SDL_GameControllerFromInstanceID(instanceId);
        if (held != nullptr && SDL_GameControllerGetAttached(held) == SDL_TRUE) {
            return held;
        }
        // An unplugged controller stays allocated until it is closed, so this comes before its id
        // is forgotten.
        if (held != nullptr) {
            SDL_GameControllerClose(held);
        }
        instanceId = -1;
    }
    // Device indexes shift as controllers come and go, so the instance id is stored instead. A
    // controller that fails to open is passed over for the next one.
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_IsGameController(index) == SDL_FALSE) {
            continue;
        }
        SDL_GameController* controller = SDL_GameControllerOpen(index);
        if (controller != nullptr) {
            instanceId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            return controller;
        }
    }
    return nullptr;
}

}  // namespace

SdlRumbleBridge::~SdlRumbleBridge() {
    // Once the subsystem has quit, its controllers are already freed and there is nothing to
    // close.
    if (instanceId_ >= 0 && SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
        if (SDL_GameController* held = SDL_GameControllerFromInstanceID(instanceId_)) {
            SDL_GameControllerClose(held);
        }
    }
}

void SdlRumbleBridge::OneShot(int32_t milliseconds, int32_t amplitude) {
    // Without the clamp a negative duration would wrap: -1 would become 4294967295 ms.
    Play({static_cast<uint32_t>(std::max(milliseconds, 0)), MotorStrength(amplitude)});
}

void SdlRumbleBridge::Waveform(std::span<const int64_t> timingsMs, std::span<const int32_t> amplitudes,
                               int32_t repeat) {
    // Checked here because the conversion would quietly use the shorter length.
    if (timingsMs.size() != amplitudes.size()) {
        Log::Error("vibration: waveform with " + std::to_string(timingsMs.size()) + " timings and " +
                   std::to_string(amplitudes.size()) + " amplitudes; nothing played");
        return;
    }
    Play(FromWaveform(timingsMs, amplitudes));
}

uint16_t SdlRumbleBridge::MotorStrength(int32_t amplitude) {
    // Multiplying by 0x101 repeats the byte in both halves: 128 gives 0x8080 and 255 gives 0xFFFF.
    return static_cast<uint16_t>(std::clamp(amplitude, 0, 255) * 0x101);
}

SdlRumbleBridge::Rumble SdlRumbleBridge::FromWaveform(std::span<const int64_t> timingsMs,
                                                      std::span<const int32_t> amplitudes) {
    constexpr uint64_t kMaxDuration = std::numeric_limits<uint32_t>::max();
    uint64_t total = 0;
    int32_t peak = 0;
    size_t count = std::min(timingsMs.size(), amplitudes.size());
    for (size_t i = 0; i < count; ++i) {
        // Pauses add no time. Timings 0, 100, 50, 200 with amplitudes 0, 80, 0, 200 give 300 ms at
        // peak 200, a strength of 51400.
        if (amplitudes[i] <= 0 || timingsMs[i] <= 0) {
            continue;
        }
        // Each timing is capped before it is added, so the 64-bit sum cannot overflow.
        total = std::min(total + std::min(static_cast<uint64_t>(timingsMs[i]), kMaxDuration), kMaxDuration);
        peak = std::max(peak, amplitudes[i]);
    }
    return {static_cast<uint32_t>(total), MotorStrength(peak)};
}

void SdlRumbleBridge::Play(Rumble rumble) {
    if (rumble.durationMs == 0 || rumble.strength == 0) {
        return;
    }
    if (SDL_GameController* controller = FindController(instanceId_)) {
        // A new rumble replaces one still running on the controller.
        SDL_GameControllerRumble(controller, rumble.strength, rumble.strength, rumble.durationMs);
    }
}

}  // namespace th
