#pragma once

#include <glm/glm.hpp>

#include "engine/core/Color.h"

namespace th {

class ParticleEffect;

/// Where the particles of a playing effect are, worked out from the effect's own clock alone (no
/// state): particle i is born at i / rate, flies out along a fixed direction (the golden angle apart,
/// so they spread evenly) at the start speed, falls, and shrinks as it ages. The picture follows the
/// effect's time, so it holds still at time scale 0 and replays exactly. The 3D view and the UI both
/// draw from it; lengths are the effect's units (metres in the world).
class ParticleMotion {
public:
    static constexpr int kMaxParticles = 256;  ///< the most shown at once per effect

    struct Particle {
        glm::vec3 offset{0.0f};                 ///< from the effect's origin
        glm::vec3 direction{0.0f, 1.0f, 0.0f};  ///< its unit flight direction (spin axes use it)
        float size = 0.0f;
        float age = 0.0f;   ///< seconds since its birth
        float seed = 0.0f;  ///< 0..1, fixed per particle
        Color color;
    };

    /// How many slots `At` may fill for the effect now (0 when it is not playing).
    static int Count(const ParticleEffect& effect);
    /// Slot k (0 <= k < Count); false when that particle is not alive.
    static bool At(const ParticleEffect& effect, int k, Particle& particle);
    /// Calls f(const Particle&) for each particle alive now, oldest first.
    template <class F>
    static void ForEach(const ParticleEffect& effect, F&& f) {
        const int count = Count(effect);
        Particle p;
        for (int k = 0; k < count; ++k) {
            if (At(effect, k, p)) {
                f(p);
            }
        }
    }
};

}  // namespace th
