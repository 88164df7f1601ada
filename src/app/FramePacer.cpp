/*
 * Tells a frame loop how long to sleep so that frames keep a steady period, by moving a target
 * time on by one period per call.
 */
#include "app/FramePacer.h"

namespace app {
namespace {

constexpr double kDefaultPeriod = 1.0 / 60.0;
constexpr int kLowestRefresh = 30;
constexpr int kHighestRefresh = 500;

}  // namespace

FramePacer::FramePacer(double periodSeconds)
    : period_(periodSeconds > 0.0 && periodSeconds < 1.0 ? periodSeconds : kDefaultPeriod) {}

double FramePacer::PeriodFor(bool vsync, int refreshHz) {
    if (!vsync || refreshHz < kLowestRefresh || refreshHz > kHighestRefresh) {
        return kDefaultPeriod;
    }
    return 1.0 / refreshHz;
}

double FramePacer::Wait(double nowSeconds) {
    ++frames_;
    // Up to one period late, the schedule is kept and the delay caught up; later than that, it
    // restarts from now.
    if (!started_ || nowSeconds > next_ + period_) {
        started_ = true;
        next_ = nowSeconds + period_;
        return 0.0;
    }
    const double sleep = next_ > nowSeconds ? next_ - nowSeconds : 0.0;
    next_ += period_;
    return sleep;
}

void FramePacer::Restart() {
    started_ = false;
}

}  // namespace app
