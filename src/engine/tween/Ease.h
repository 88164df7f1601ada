#pragma once

namespace th {

/// Easing curves. Each maps the normalised time t of one loop (0..1) to progress, with f(0) = 0 and
/// f(1) = 1 exactly, so every tween starts at its start value and ends at its exact end value.
///
/// Conventions: an `In` curve starts slowly; `Out(t) = 1 - In(1 - t)` is its mirror and starts fast;
/// `InOut(t)` is `In(2t) / 2` over the first half and `1 - In(2 - 2t) / 2` over the second.
/// The `In` curves:
/// - Quad t^2, Cubic t^3, Quart t^4, Quint t^5
/// - Sine 1 - cos(t * pi / 2)
/// - Expo 2^(10 (t - 1)) (0 at t = 0)
/// - Circ 1 - sqrt(1 - t^2)
/// - Back t^2 ((s + 1) t - s), s = 1.70158: dips about 10 % below 0 before it goes
/// - Elastic -2^(10 (t - 1)) sin((t - 1 - p / 4) 2 pi / p), period p = 0.3: swings beyond 0 and 1
/// - Bounce 1 - B(1 - t), B being the classic four-bounce Out curve (first impact at t = 1 / 2.75)
/// Back and Elastic leave the range 0..1 between the ends; every other curve stays inside it.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,  ///< the default of every tween
    InOutQuad,
    InSine,
    OutSine,
    InOutSine,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// Progress along `ease` at time `t`; `t` outside 0..1 is clamped.
float EaseValue(Ease ease, float t);

}  // namespace th
