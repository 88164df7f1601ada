/*
 * Checks how vibration requests are turned into controller rumble. Pure conversions come first:
 * amplitude to motor strength, and a waveform to a single rumble with one duration and one
 * strength. The last test attaches a virtual SDL controller whose callback logs what reaches the
 * motors, then follows the bridge through startup, unplugging, replugging and shutdown.
 */
#include "engine/platform/SdlRumbleBridge.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace th {
namespace {

// Values are clamped to 0..255 and multiplied by 0x101, which maps 255 exactly to 0xFFFF and 128
// to 0x8080.
TEST(SdlRumbleBridgeTest, AmplitudeMapsOntoTheMotorRange) {
    const std::vector<std::pair<int32_t, uint16_t>> cases = {
        {-1, 0}, {0, 0}, {1, 0x101}, {128, 0x8080}, {255, 0xFFFF}, {256, 0xFFFF},
    };
    for (const auto& [amplitude, strength] : cases) {
        EXPECT_EQ(SdlRumbleBridge::MotorStrength(amplitude), strength) << amplitude;
    }
}

// The duration is the sum of the segments with a positive time and amplitude, and the strength
// comes from the strongest of them. In the first case 30 + 30 gives 60 ms and the peak is 255. The
// segment of -5 ms adds neither time nor its amplitude of 100, so 50 sets the strength. A sum too
// large for 32 bits stops at 0xFFFFFFFF.
TEST(SdlRumbleBridgeTest, WaveformBecomesOneRumbleOfItsVibratingSegments) {
    struct Case {
        const char* name;
        std::vector<int64_t> timings;
        std::vector<int32_t> amplitudes;
        uint32_t durationMs;
        uint16_t strength;
    };
    const std::vector<Case> cases = {
        {"pauses are left out", {0, 30, 20, 30}, {0, 255, 0, 128}, 60, 0xFFFF},
        {"all off", {50, 50}, {0, 0}, 0, 0},
        {"negative timing counts as nothing", {-5, 10}, {100, 50}, 10, 50 * 0x101},
        {"total saturates", {std::numeric_limits<int64_t>::max(), 10}, {1, 1}, 0xFFFFFFFFu, 0x101},
        {"pairs beyond the shorter span ignored", {10, 20, 40}, {60, 70}, 30, 70 * 0x101},
        {"empty", {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SdlRumbleBridge::Rumble rumble = SdlRumbleBridge::FromWaveform(c.timings, c.amplitudes);
        EXPECT_EQ(rumble.durationMs, c.durationMs) << c.name;
        EXPECT_EQ(rumble.strength, c.strength) << c.name;
    }
}

struct RumbleLog {
    std::vector<std::pair<Uint16, Uint16>> calls;
};

// SDL calls this in place of real motors. Returning 0 reports success.
int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high) {
    static_cast<RumbleLog*>(userdata)->calls.emplace_back(low, high);
    return 0;
}

// The device keeps a pointer to the log, so the log must outlive it. Returns the device index, or
// a negative number on failure.
int AttachVirtualController(RumbleLog& log) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    desc.userdata = &log;
    desc.Rumble = RecordRumble;
    return SDL_JoystickAttachVirtualEx(&desc);
}

TEST(SdlRumbleBridgeTest, RumblesTheControllerOnlyWhileTheSubsystemRuns) {
    SdlRumbleBridge bridge;
    RumbleLog log;
    // The subsystem is not started yet, so this call must do nothing.
    bridge.OneShot(100, 255);

    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        GTEST_SKIP() << "no game controller subsystem: " << SDL_GetError();
    }
    // Now it runs but has no controller, which must be harmless too.
    bridge.OneShot(100, 255);
    int index = AttachVirtualController(log);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index));

    bridge.OneShot(100, 255);
    const int64_t timings[] = {0, 30, 20, 30};
    const int32_t amplitudes[] = {0, 64, 0, 128};
    bridge.Waveform(timings, amplitudes, -1);
    const int32_t mismatched[] = {255};
    bridge.Waveform(timings, mismatched, -1);
    // Three requests give two rumbles: the one-shot at full strength and the waveform at its peak
    // of 128, each sent to both motors. The waveform with four timings and one amplitude is
    // dropped.
    EXPECT_EQ(log.calls, (std::vector<std::pair<Uint16, Uint16>>{{0xFFFF, 0xFFFF}, {0x8080, 0x8080}}));

    // Unplugged, the pad is let go; plugged in again, it is found again.
    SDL_JoystickDetachVirtual(index);
    bridge.OneShot(100, 10);
    // A separate log shows that the rumble reaches the new device and not the detached one.
    RumbleLog second;
    ASSERT_GE(AttachVirtualController(second), 0) << SDL_GetError();
    bridge.OneShot(100, 20);
    EXPECT_EQ(second.calls, (std::vector<std::pair<Uint16, Uint16>>{{20 * 0x101, 20 * 0x101}}));

    // Quitting stops the motors itself; after that the bridge sends nothing.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Counted after the quit, because stopping the motors may itself add a call.
    size_t afterQuit = second.calls.size();
    bridge.OneShot(100, 30);
    EXPECT_EQ(second.calls.size(), afterQuit);
}

}  // namespace
}  // namespace th
