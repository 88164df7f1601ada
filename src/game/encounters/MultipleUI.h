#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace th {
class RectTransform;
class Text;
template <class T>
class Schema;
}  // namespace th

namespace game {

/// The bonus pin meter on the UI overlay: a pin that sweeps back and forth over a strip of four zones,
/// each labelled "+" and its bonus. `Play` shows it and starts the sweep; `Stop` halts the pin, reports
/// the bonus of the zone under it and hides the meter.
///
/// The pin moves `speed` canvas units per 1/60 s of real (unscaled) frame time: exactly `speed` a frame
/// at 60 fps, and the same speed by time on a faster or slower display, so a sweep of the default 420
/// units always takes 1.75 s and the zones stay open as long everywhere. The time scale does not slow
/// it, so it sweeps on while the world is frozen. The pin's place and the sign of `speed` carry over from one
/// use to the next.
///
/// Expected set-up: children "pin" and "sliderArea" with a RectTransform each; the strip holds the zone
/// labels (at most four, first zone first); `separationMarkValues` holds four rising entries, of which
/// entries 1, 2 and 3 are the zone boundaries. Anything short of that is logged at creation, naming the
/// node; the meter still runs on what there is.
class MultipleUI : public th::Component {
public:
    /// The pin, child "pin"; its anchored x is the pin value. Found at creation.
    th::Ref<th::RectTransform> pinRectTran;
    /// The zone strip, child "sliderArea". Found at creation.
    th::Ref<th::RectTransform> sliderArea;
    /// The zone labels: every text on the strip and its active descendants, in hierarchy order. Found at
    /// creation.
    std::vector<th::Ref<th::Text>> texts;
    /// Ends of the sweep, canvas units.
    float limiMinX = -210.0f;
    float limiMaxX = 210.0f;
    /// Zone boundaries on the pin value, rising; entry 0 is not read. A pin exactly on a boundary is in
    /// the zone to its right.
    std::vector<int32_t> separationMarkValues;
    /// The bonus of each zone, first to last.
    std::array<int32_t, 4> addNums{};
    /// The pin's step per 1/60 s, canvas units; its sign is the direction of the sweep.
    float speed = 4.0f;
    /// Where the won bonus shows as "+N" after `Stop`: its node is switched on for
    /// `kResultSeconds` of game time. May be empty.
    th::Ref<th::Text> resultTxt;
    static constexpr double kResultSeconds = 1.5;

    static void Describe(th::Schema<MultipleUI>& s);
    /// The bonus table `Awake` sets, first zone first: 10, 20, 50, 40.
    static std::array<int32_t, 4> BonusAtCreation();

    /// `Initialize`, then `SetAddNum(50, 40, 20, 10)`; checks the marks.
    void Awake() override;
    /// Moves the pin while the meter plays.
    void Update() override;

    /// Finds the pin, the strip and the zone labels.
    void Initialize();
    /// Zones 1 to 4 get `less`, `moreThanless`, `maxValue`, `lessMaxValue`: the largest bonus is the
    /// third zone's. Each of the first four labels shows "+" and its zone's bonus; labels beyond four are
    /// left as they are (logged).
    void SetAddNum(int32_t maxValue, int32_t lessMaxValue, int32_t moreThanless, int32_t less);
    /// Switches the meter on and starts the sweep from where the pin stands.
    void Play();
    /// Halts the pin, calls `callBack` (when given) with the bonus of the zone under the pin, shows it
    /// on `resultTxt`, then switches the meter off. Without a pin there is no reading and the bonus is 0.
    void Stop(const std::function<void(int32_t)>& callBack);

    /// True while the pin sweeps.
    bool IsPlay() const { return _isPlay; }

private:
    /// The bonus of the zone holding `value`; a boundary missing from `separationMarkValues` counts as
    /// lying beyond every pin value.
    int32_t GetMultipleByPinValue(float value) const;
    /// One step of the pin: on reaching or passing an end it stops exactly there and turns.
    void AutoMove();

    bool _isPlay = false;
};

}  // namespace game
