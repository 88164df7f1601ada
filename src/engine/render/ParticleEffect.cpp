/*
 * Runs the playback clock of an effect and moves no particles itself. Play sets the clock going,
 * Update advances it by the scene's frame time and then wraps it or ends the effect. Stop and
 * OnDisable clear only the playing flag, so the time reached stays readable.
 */
#include "engine/render/ParticleEffect.h"

#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"

namespace th {

template <>
struct EnumTraits<ParticleStopAction> {
    static constexpr EnumEntry<ParticleStopAction> entries[] = {
        {"None", ParticleStopAction::None},
        {"Disable", ParticleStopAction::Disable},
    };
};

namespace {
// Sums of frame times are not exact; an end this close counts as reached.
constexpr double kEndTolerance = 1e-9;
}  // namespace

void ParticleEffect::Describe(Schema<ParticleEffect>& s) {
    s.Field("duration", &ParticleEffect::duration).Positive().Unit("s");
    s.Field("loop", &ParticleEffect::loop);
    s.Field("playOnEnable", &ParticleEffect::playOnEnable);
    s.Field("stopAction", &ParticleEffect::stopAction);
    s.Field("color", &ParticleEffect::color);
    s.Field("startSize", &ParticleEffect::startSize).Positive().Unit("m");
    s.Field("startLifetime", &ParticleEffect::startLifetime).Positive().Unit("s");
    s.Field("startSpeed", &ParticleEffect::startSpeed).Min(0).Unit("m/s");
    s.Field("emissionRate", &ParticleEffect::emissionRate).Min(0).Unit("1/s");
    s.Field("colorSpread", &ParticleEffect::colorSpread).Min(0).Max(1);
}

void ParticleEffect::Play() {
    time_ = 0.0;
    playing_ = true;
    ++clearCount_;
}

void ParticleEffect::Stop() {
    playing_ = false;
}

void ParticleEffect::Clear() {
    ++clearCount_;
}

void ParticleEffect::OnEnable() {
    if (playOnEnable) {
        Play();
    }
}

void ParticleEffect::OnDisable() {
    playing_ = false;
}

void ParticleEffect::Update() {
    if (!playing_) {
        return;
    }
    time_ += GetScene().GetTime().DeltaTime();
    if (time_ + kEndTolerance < duration) {
        return;
    }
    if (loop) {
        // Keeps the overshoot, so loops do not drift: with a duration of 1, a time of 1.02 becomes
        // 0.02. The tolerance is added here too, or a time just short of the end would pass the
        // test above and yet not wrap.
        time_ = std::fmod(time_ + kEndTolerance, static_cast<double>(duration));
        return;
    }
    // Drops the overshoot, so that an ended effect reports exactly its duration.
    time_ = duration;
    playing_ = false;
    if (stopAction == ParticleStopAction::Disable) {
        GetNode().SetActive(false);
    }
}

}  // namespace th
