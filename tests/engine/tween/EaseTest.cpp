/*
 * Checks EaseValue, which maps a time from 0 to 1 onto an easing curve. A table pins single points
 * of the curves, and two loops over the whole enum check what must hold for each curve: exact
 * ends, clamped time and the range of values. The last test covers a number that is no curve at
 * all.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/Log.h"
#include "engine/tween/Ease.h"

namespace th {
namespace {

// The loops below cast whole numbers from 0 up to this one, so the enum must run without gaps and
// this must be its last curve; one added after it would go unchecked.
constexpr Ease kLastEase = Ease::InOutBounce;

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

// Values worked out by hand from the documented formulas.
TEST(TweenEaseTest, CurvesHitKnownValues) {
    // An in-out curve is the in curve at half size up to t = 0.5, then the out curve. So
    // InOutBounce at 0.25 is half of InBounce at 0.5, and InBounce at 0.5 is 1 - 0.765625 =
    // 0.234375.
    const EaseCase cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.75f, 0.96875f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InOutCirc, 0.25f, 0.5f * (1.0f - std::sqrt(0.75f))},
        {Ease::InBack, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {Ease::OutBack, 0.5f, 1.0f - 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.75f, 1.0f - 0.5f * -0.015625f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.2f, 7.5625f * 0.04f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.25f, 0.5f * 0.234375f},
    };
    for (const EaseCase& c : cases) {
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f)
            << "ease " << static_cast<int>(c.ease) << " at t=" << c.t;
    }
}

TEST(TweenEaseTest, EveryCurveIsExactAtTheEndsAndClampsTime) {
    for (int e = 0; e <= static_cast<int>(kLastEase); ++e) {
        const Ease ease = static_cast<Ease>(e);
        // Compared without tolerance, so that a finished tween can land on its end value and not
        // merely near it.
        EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f) << e;
        EXPECT_EQ(EaseValue(ease, 1.0f), 1.0f) << e;
        EXPECT_EQ(EaseValue(ease, -0.5f), 0.0f) << e;
        EXPECT_EQ(EaseValue(ease, 1.5f), 1.0f) << e;
    }
}

TEST(TweenEaseTest, OnlyBackAndElasticLeaveTheUnitRange) {
    for (int e = 0; e <= static_cast<int>(kLastEase); ++e) {
        const Ease ease = static_cast<Ease>(e);
        // Relies on the Back and Elastic curves standing side by side in the enum, with no other
        // curve among them.
        const bool overshoots = (ease >= Ease::InBack && ease <= Ease::InOutElastic);
        float lo = 0.0f;
        float hi = 1.0f;
        for (int i = 1; i < 200; ++i) {
            const float v = EaseValue(ease, static_cast<float>(i) / 200.0f);
            lo = std::fmin(lo, v);
            hi = std::fmax(hi, v);
        }
        // Fails both ways: when a tame curve leaves the range and when Back or Elastic stays
        // inside it. Leaving on one side is enough.
        EXPECT_EQ(lo < -1e-4f || hi > 1.0f + 1e-4f, overshoots) << e << " range " << lo << ".." << hi;
    }
}

TEST(TweenEaseTest, UnknownEaseIsALoggedErrorAndLinear) {
    // Made before the call, so that it is there to receive the error.
    MemoryLogSink sink;
    EXPECT_FLOAT_EQ(EaseValue(static_cast<Ease>(999), 0.3f), 0.3f);
    EXPECT_TRUE(sink.HasPart("unknown ease 999"));
}

}  // namespace
}  // namespace th
