/*
 * Maps haptic levels to one-shot or waveform calls on the vibration bridge, gated by an on/off
 * flag. During play the flag changes through VibratorEnable(bool), which keeps the flag, the
 * stored value and the listeners in step. Trigger refreshes the flag from Data before playing, and
 * UpdateTrigger puts a minimum interval in front of Trigger. BindEvent also calls the listeners at
 * once, so a new one starts with the current state.
 */
#include "game/services/VibratorManager.h"

#include <array>
#include <exception>
#include <span>
#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/DeviceModel.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "game/core/Data.h"
#include "game/services/HapticTypes.h"

namespace game {
namespace {

constexpr std::string_view kEnableKey = "VibratorEnable";

// Base durations (ms) and amplitudes (1..255); the waveforms are built from them.
constexpr int32_t kLightDuration = 20;
constexpr int32_t kMediumDuration = 40;
constexpr int32_t kHeavyDuration = 80;
constexpr int32_t kLightAmplitude = 40;
constexpr int32_t kMediumAmplitude = 120;
constexpr int32_t kHeavyAmplitude = 255;
// A waveform plays once.
constexpr int32_t kNoRepeat = -1;

// Each waveform starts with a still segment, then alternates vibrating and still segments.
constexpr std::array<int64_t, 4> kSuccessTimings{0, kLightDuration, kLightDuration, kHeavyDuration};
// Pairs with the timings by position: light for 20 ms, still for 20 ms, heavy for 80 ms. Both
// arrays must keep the same length.
constexpr std::array<int32_t, 4> kSuccessAmplitudes{0, kLightAmplitude, 0, kHeavyAmplitude};
constexpr std::array<int64_t, 4> kWarningTimings{0, kHeavyDuration, kLightDuration, kMediumDuration};
constexpr std::array<int32_t, 4> kWarningAmplitudes{0, kHeavyAmplitude, 0, kMediumAmplitude};
// Two medium pulses, a heavy one and a light one, lasting 40, 40, 80 and 20 ms with 20 ms gaps:
// 240 ms in all.
constexpr std::array<int64_t, 8> kFailureTimings{0,
                                                 kMediumDuration,
                                                 kLightDuration,
                                                 kMediumDuration,
                                                 kLightDuration,
                                                 kHeavyDuration,
                                                 kLightDuration,
                                                 kLightDuration};
constexpr std::array<int32_t, 8> kFailureAmplitudes{0, kMediumAmplitude, 0, kMediumAmplitude,
                                                    0, kHeavyAmplitude,  0, kLightAmplitude};

void Play(int32_t level) {
    th::VibrationBridge& bridge = th::Services::GetVibrationBridge();
    switch (static_cast<HapticTypes>(level)) {
        case HapticTypes::Selection:
        case HapticTypes::LightImpact:
            bridge.OneShot(kLightDuration, kLightAmplitude);
            return;
        case HapticTypes::MediumImpact:
            bridge.OneShot(kMediumDuration, kMediumAmplitude);
            return;
        case HapticTypes::HeavyImpact:
            bridge.OneShot(kHeavyDuration, kHeavyAmplitude);
            return;
        case HapticTypes::Success:
            bridge.Waveform(kSuccessTimings, kSuccessAmplitudes, kNoRepeat);
            return;
        case HapticTypes::Warning:
            bridge.Waveform(kWarningTimings, kWarningAmplitudes, kNoRepeat);
            return;
        case HapticTypes::Failure:
            bridge.Waveform(kFailureTimings, kFailureAmplitudes, kNoRepeat);
            return;
    }
    // Any other number is not a haptic type: nothing plays.
}

double GameNow() {
    th::Scene* scene = th::Scene::Active();
    return scene ? scene->GetTime().Now() : 0.0;
}

}  // namespace

void VibratorManager::Awake() {
    // A stored number other than 1 counts as off. Loading goes through the setter, so an absent
    // key is also written back as 1.
    VibratorEnable(th::Services::GetPrefs().GetInt(kEnableKey, 1) == 1);
}

bool VibratorManager::VibratorEnable() {
    return _vibratorEnable;
}

void VibratorManager::VibratorEnable(bool value) {
    // Set before the listeners run, so one that reads VibratorEnable() sees the new value.
    _vibratorEnable = value;
    th::Services::GetPrefs().SetInt(kEnableKey, value ? 1 : 0);
    _onSwitch.Invoke(value);
}

void VibratorManager::Trigger(int32_t level) {
    try {
        // Stands inside the try because it also writes the store and runs the listeners, which it
        // does even when the value has not changed.
        VibratorEnable(Data::IsVibOn());
        if (_vibratorEnable) {
            Play(level);
            th::Log::Info("[VibratorManager]:Trigger" + std::to_string(level));
        } else {
            th::Log::Info("[VibratorManager]:VibratorEnable==False");
        }
    } catch (const std::exception& e) {
        th::Log::Error(e.what());
    } catch (...) {
        th::Log::Error("[VibratorManager]:Trigger failed");
    }
}

void VibratorManager::UpdateTrigger(int32_t level, float interval) {
    // With an interval of 0.5 and the last trigger at 10.0, a call at 10.25 is dropped and one at
    // 10.5 goes through.
    if (GameNow() - _lastTriggerTime < interval) {
        return;
    }
    Trigger(level);
    // Updated even when Trigger found vibration off, so the interval is measured between calls let
    // through, not between pulses played.
    _lastTriggerTime = GameNow();
}

bool VibratorManager::IsiPadOriPod() {
    const std::string model = th::DeviceModel::Name();
    return model.find("Pad") != std::string::npos || model.find("Pod") != std::string::npos;
}

void VibratorManager::Switch() {
    VibratorEnable(!_vibratorEnable);
}

void VibratorManager::BindEvent(SwitchListener actionEvent) {
    BindEvent(nullptr, std::move(actionEvent));
}

void VibratorManager::BindEvent(const th::Object* owner, SwitchListener actionEvent) {
    if (actionEvent) {
        _onSwitch.AddListener(owner, std::move(actionEvent));
    }
    // Runs for an empty actionEvent too, which makes such a call a plain refresh of the listeners
    // already added.
    _onSwitch.Invoke(_vibratorEnable);
}

void VibratorManager::ResetStatics() {
    _onSwitch.RemoveAllListeners();
    // Written directly rather than through the setter, so the stored value stays as it is.
    _vibratorEnable = false;
    _lastTriggerTime = 0.0;
}

}  // namespace game
