/*
 * Describes the settings to the schema and owns the single process-wide object. Current creates it
 * on the first call and returns the same object from then on. Reset assigns default values into
 * that object, so references taken earlier stay valid and see the defaults.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Schema.h"

namespace th {

template <>
struct EnumTraits<FogMode> {
    static constexpr EnumEntry<FogMode> entries[] = {
        {"Linear", FogMode::Linear},
        {"Exponential", FogMode::Exponential},
        {"ExponentialSquared", FogMode::ExponentialSquared},
    };
};

void RenderSettings::Describe(Schema<RenderSettings>& s) {
    s.Field("skybox", &RenderSettings::skybox);
    s.Field("fog", &RenderSettings::fog);
    s.Field("fogMode", &RenderSettings::fogMode);
    s.Field("fogColor", &RenderSettings::fogColor);
    s.Field("fogDensity", &RenderSettings::fogDensity).Min(0).Unit("1/m");
    s.Field("fogStart", &RenderSettings::fogStart).Min(0).Unit("m");
    s.Field("fogEnd", &RenderSettings::fogEnd).Positive().Unit("m");
    s.Field("ambientLight", &RenderSettings::ambientLight);
}

RenderSettings& RenderSettings::Current() {
    static RenderSettings settings;
    return settings;
}

void RenderSettings::Reset() {
    Current() = RenderSettings{};
}

}  // namespace th
