/*
 * Counts the living entries of a list and writes the number only on a change. A caller that starts
 * `shown` at -1 gets its first count written, even zero.
 */
#include "game/ui/LiveCount.h"

#include <string>

#include "engine/ui/Text.h"
#include "game/troops/People.h"

namespace game {

void ShowLiveCount(const std::vector<th::Ref<People>>& peoples, th::Text& text, int32_t& shown) {
    int32_t live = 0;
    for (const th::Ref<People>& ref : peoples) {
        if (const People* p = ref.Get(); p && p->IsLive()) {
            ++live;
        }
    }
    if (live == shown) {
        return;
    }
    shown = live;
    text.text = live > 0 ? std::to_string(live) : std::string();
}

}  // namespace game
