#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/time/Routine.h"

namespace th {
class Text;
template <class T>
class Schema;
}  // namespace th

namespace game {

/// The reward on a UI page. Each switching on pays `num` coins one unit per wait of 0.01 s of game time
/// (so at most one per frame) into the saved total, and its text counts the coins paid so far up from
/// "+0" to "+num". Switched off early, it pays the rest at once and shows "+num". Each switching on
/// therefore pays exactly `num` coins (nothing when `num` <= 0, shown as "+0").
class CoinCollect : public th::Component {
public:
    /// The amount paid out each time the label is switched on.
    int32_t num = 0;

    static void Describe(th::Schema<CoinCollect>& s);

    /// Amount still to pay.
    int32_t CurNum() const { return curNum; }

    void OnEnable() override;
    void OnDisable() override;

private:
    th::Routine Collect(float deleyTime);
    void Show();

    int32_t curNum = 0;
    th::Ref<th::Text> _text;
};

}  // namespace game
