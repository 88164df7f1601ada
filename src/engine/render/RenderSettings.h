#pragma once

#include <string>

#include "engine/core/Color.h"

namespace th {

template <class T>
class Schema;

enum class FogMode {
    Linear,              ///< from `fogStart` (none) to `fogEnd` (full), metres from the camera
    Exponential,         ///< 1 - exp(-density * distance)
    ExponentialSquared,  ///< 1 - exp(-(density * distance)^2)
};

/// Scene-wide look, process-wide: the sky, fog and ambient light the renderer applies to every camera.
/// Scene loading or game code sets it; `Reset` brings back the defaults below.
struct RenderSettings {
    std::string skybox;  ///< material name of the sky; empty: each camera clears to its background colour
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;  ///< per metre, >= 0; exponential modes
    float fogStart = 0.0f;     ///< metres, >= 0; linear mode
    float fogEnd = 300.0f;     ///< metres, > fogStart; linear mode
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};

    static void Describe(Schema<RenderSettings>& s);

    /// The settings in use.
    static RenderSettings& Current();
    static void Reset();
};

}  // namespace th
