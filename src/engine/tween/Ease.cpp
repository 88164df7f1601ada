/*
 * Computes easing curves from a single set of In formulas. EaseValue settles the two ends and bad
 * input first, then splits the enum value into a family and a shape by arithmetic. The Out and
 * InOut shapes are derived by mirroring or halving In, so a new family needs only its In formula,
 * provided the enum in the header and Family keep the same order.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>
#include <string>

#include "engine/platform/Log.h"

namespace th {
namespace {

enum class Family { Linear, Quad, Sine, Cubic, Quart, Quint, Expo, Circ, Back, Elastic, Bounce };
enum class Shape { In, Out, InOut };

// Four pieces of one parabola, each shifted to its own low point (0, 0.75, 0.9375, 0.984375).
// Because n equals d squared, each piece reaches 1 where the next begins: at t = 1 / d the first
// gives n / d^2 = 1, and at t = 2 / d the second gives 0.25 + 0.75 = 1.
float BounceOut(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) {
        return n * t * t;
    }
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float In(Family family, float t) {
    constexpr float pi = std::numbers::pi_v<float>;
    switch (family) {
        case Family::Linear:
            return t;
        case Family::Quad:
            return t * t;
        case Family::Sine:
            return 1.0f - std::cos(t * pi * 0.5f);
        case Family::Cubic:
            return t * t * t;
        case Family::Quart:
            return t * t * t * t;
        case Family::Quint:
            return t * t * t * t * t;
        case Family::Expo:
            // The formula alone would give 2^-10, about 0.001, at t = 0 instead of 0.
            return t <= 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f));
        case Family::Circ:
            // The floor of 0 keeps the square root from a negative argument, which would yield
            // NaN.
            return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t));
        case Family::Back: {
            constexpr float s = 1.70158f;
            return t * t * ((s + 1.0f) * t - s);
        }
        case Family::Elastic: {
            constexpr float period = 0.3f;
            if (t <= 0.0f || t >= 1.0f) {
                return t <= 0.0f ? 0.0f : 1.0f;
            }
            return -std::exp2(10.0f * (t - 1.0f)) * std::sin((t - 1.0f - period / 4.0f) * 2.0f * pi / period);
        }
        case Family::Bounce:
            return 1.0f - BounceOut(1.0f - t);
    }
    return t;
}

// The enum lists Linear, then the In, Out and InOut of each family in the order of Family.
constexpr int kFirstCurved = static_cast<int>(Ease::InQuad);
// Cubic is family 3, so its Out is 1 + 3 * 2 + 1 = 8, the value of Ease::OutCubic. EaseValue does
// the reverse with a division and a remainder by 3.
constexpr int EaseIndexOf(Family family, Shape shape) {
    return kFirstCurved + 3 * (static_cast<int>(family) - 1) + static_cast<int>(shape);
}
static_assert(EaseIndexOf(Family::Quad, Shape::Out) == static_cast<int>(Ease::OutQuad));
static_assert(EaseIndexOf(Family::Expo, Shape::In) == static_cast<int>(Ease::InExpo));
static_assert(EaseIndexOf(Family::Bounce, Shape::InOut) == static_cast<int>(Ease::InOutBounce));

}  // namespace

float EaseValue(Ease ease, float t) {
    // The ends are returned exactly, whatever rounding the curve formulas have there.
    if (!(t > 0.0f)) {
        // The negated comparison sends NaN here as well, so it yields 0.
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    const int index = static_cast<int>(ease);
    if (index < 0 || index > static_cast<int>(Ease::InOutBounce)) {
        Log::Error("EaseValue: unknown ease " + std::to_string(index) + ", using Linear");
        return t;
    }
    if (index < kFirstCurved) {
        return t;
    }
    const Family family = static_cast<Family>(1 + (index - kFirstCurved) / 3);
    const Shape shape = static_cast<Shape>((index - kFirstCurved) % 3);
    switch (shape) {
        case Shape::In:
            return In(family, t);
        case Shape::Out:
            return 1.0f - In(family, 1.0f - t);
        case Shape::InOut:
            // The halves meet at 0.5. For Quad, t = 0.25 gives 0.5 * 0.5^2 = 0.125 and t = 0.75
            // gives 1 - 0.125 = 0.875.
            return t < 0.5f ? 0.5f * In(family, 2.0f * t) : 1.0f - 0.5f * In(family, 2.0f - 2.0f * t);
    }
    return t;
}

}  // namespace th
