/*
 * Computes each particle from its index and the effect's time, with nothing kept between frames.
 * Count gives the number of slots to try; At turns a slot into a birth index and rejects it when
 * its age is out of range.
 */
#include "engine/render/ParticleMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ParticleEffect.h"

namespace th {
namespace {

/// The colour turned about the grey axis by `turns` of the hue wheel (its brightness kept).
Color TurnHue(const Color& c, float turns) {
    // Rotates about the axis (1, 1, 1), whose unit components are 0.57735. No turn gives the
    // identity matrix; a third of a turn gives k = r = 0.5 and takes red to green.
    const float angle = turns * 6.2831853f;
    const float cs = std::cos(angle), k = (1.0f - cs) / 3.0f, r = std::sin(angle) * 0.57735f;
    const glm::mat3 turn(cs + k, k + r, k - r, k - r, cs + k, k + r, k + r, k - r, cs + k);
    const glm::vec3 rgb = glm::clamp(turn * glm::vec3(c.r, c.g, c.b), 0.0f, 1.0f);
    return {rgb.x, rgb.y, rgb.z, c.a};
}

}  // namespace

int ParticleMotion::Count(const ParticleEffect& effect) {
    if (!effect.IsPlaying() || effect.emissionRate <= 0.0f) {
        return 0;
    }
    // At rate 10, time 0.25 and lifetime 1 this is 2.5, rounded up to 3 for the births at 0, 0.1
    // and 0.2 s.
    const double shown =
        effect.emissionRate * std::min(effect.Time(), static_cast<double>(effect.startLifetime));
    return std::min(kMaxParticles, static_cast<int>(std::ceil(shown)));
}

bool ParticleMotion::At(const ParticleEffect& effect, int k, Particle& p) {
    const double time = effect.Time();
    const double lifetime = effect.startLifetime;
    // At time 2.55, lifetime 1 and rate 10 this is 15; that particle has age 1.05 and is rejected
    // below, and slot 1 is the first one alive.
    const int firstBorn = static_cast<int>(std::max(0.0, (time - lifetime) * effect.emissionRate));
    const int i = firstBorn + k;
    const double age = time - i / effect.emissionRate;
    if (age < 0.0 || age > lifetime) {
        return false;
    }
    const float a = static_cast<float>(i) * 2.399963f;
    const float up = 0.4f + 0.6f * std::fmod(static_cast<float>(i) * 0.618034f, 1.0f);
    p.direction =
        glm::normalize(glm::vec3(std::cos(a) * (1.0f - up * 0.5f), up, std::sin(a) * (1.0f - up * 0.5f)));
    p.age = static_cast<float>(age);
    const float life = p.age / static_cast<float>(lifetime);
    p.offset = p.direction * effect.startSpeed * p.age + glm::vec3(0, -2.0f * p.age * p.age, 0);
    p.size = effect.startSize * (1.0f - 0.7f * life);
    p.seed = std::fmod(static_cast<float>(i) * 0.381966f, 1.0f);
    // Centring the seed on 0 turns hues both ways, by up to half the spread each.
    p.color = effect.colorSpread > 0.0f ? TurnHue(effect.color, (p.seed - 0.5f) * effect.colorSpread)
                                        : effect.color;
    return true;
}

}  // namespace th
